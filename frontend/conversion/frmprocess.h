// TfrmProcess: the modeless window in which a conversion run reports its lines and progress.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TLangTranslator;

/// Created once with the main window (its parent) and hidden between runs. While a run is
/// shown the main window is disabled; closing this window enables it again.
class TfrmProcess final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmProcess(QWidget* parent);
    ~TfrmProcess() override;
    TfrmProcess(const TfrmProcess&) = delete;
    TfrmProcess& operator=(const TfrmProcess&) = delete;

    /// Begins the display of a run: disables the main window, clears the lines, shows the
    /// window with Stop and 0 %. folder is what btnOutput opens.
    void StartProcessDisplay(const QString& folder);
    /// Appends a line in colour; a line naming an existing file or folder is shortened with a
    /// path ellipsis, and a file's line shows the file's icon.
    void AddLine(const QString& text, const QColor& colour);
    /// Deletes the last line, if there is one.
    void RemoveLastLine();
    /// Bar position, and the percentage in this window's caption and the main window's title.
    void SetProgress(double percent);
    /// The end state of a finished run: Close instead of Stop, the lines can be scrolled.
    void ShowFinished();

    /// A run is shown and not finished: Stop and closing stop it.
    bool Running() const { return m_running; }
    const QString& OutputFolder() const { return m_outputFolder; }

    /// The colour of a line (its record); invalid for a row that does not exist.
    QColor LineColour(int row) const;
    /// The small-icon index of a line; -1 for none.
    int LineIcon(int row) const;

    QTreeWidget* lvProcess;
    QProgressBar* pbProgress;
    QPushButton* btnClose;
    QComboBox* cbPriority;
    QToolButton* btnOutput;
    TLangTranslator* siLang1;

Q_SIGNALS:
    /// Stop was pressed, or the window was closed while a run is shown (the main window's
    /// StopRun). Raised once per run.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnCloseClick();
    void btnOutputClick();
    void cbPriorityClick(int index);
    void siLang1ChangeLanguage();
    void FillPriorityList();
    void RequestStop();
    /// The width a line's caption may take: the column minus the icon and a margin.
    int CaptionWidth() const;
    /// Shows the percentage text in this window's caption and before the main window's own
    /// title (the program's task-bar text) unless they show it already.
    void ShowPercentText(const QString& text);
    /// The main window's title without the percentage again.
    void RestoreMainCaption();

    QWidget* m_mainWindow;
    QString m_outputFolder;
    QString m_mainCaption;
    bool m_running = false;
    bool m_stopSent = false;
    double m_percent = 0.0;
    int m_shownPosition = -1;
    QString m_shownText;
};
