// TfrmProcess: the process window. The least window with the entry points of the run,
// until the window itself is built.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class TfrmProcess final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmProcess(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmProcess")); }
    TfrmProcess(const TfrmProcess&) = delete;
    TfrmProcess& operator=(const TfrmProcess&) = delete;

    void StartProcessDisplay(const QString& folder);
    void AddLine(const QString& text, const QColor& colour);
    void RemoveLastLine();
    void SetProgress(double percent);
    void ShowFinished();

Q_SIGNALS:
    void stopRequested();
};
