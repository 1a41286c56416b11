// TfrmMP3Tags: the tag dialog. The least window, until the dialog itself is built.
#pragma once

#include <QDialog>

class TfrmMP3Tags final : public QDialog {
public:
    explicit TfrmMP3Tags(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmMP3Tags")); }
    TfrmMP3Tags(const TfrmMP3Tags&) = delete;
    TfrmMP3Tags& operator=(const TfrmMP3Tags&) = delete;
};
