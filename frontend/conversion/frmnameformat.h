// TfrmNameFormat: the output-name dialog that edits the naming pattern, and the name builder
// the conversion run uses.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "frontend/conversion/outputname.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLangTranslator;
class TRegedit;

/// Created once with the main window and hidden between uses. The controls hold the
/// naming settings for the whole run of the program; they are stored on OK only, and any
/// other way of closing puts them back to the stored state.
class TfrmNameFormat final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmNameFormat(QWidget* parent);
    ~TfrmNameFormat() override;
    TfrmNameFormat(const TfrmNameFormat&) = delete;
    TfrmNameFormat& operator=(const TfrmNameFormat&) = delete;

    /// Sets the dialog up once: the store on productKey, the sample title, the separator
    /// list, the button captions and the stored settings.
    void InitNameFormat(const QString& productKey);
    /// Opens the dialog modally with the preview ending in extension; returns the dialog's
    /// result (QDialog::Accepted for OK).
    int ShowNameFormat(const QString& extension);
    /// The name for title by the pattern of the controls, with the preview's extension
    /// when withExtension; "" when no separator is selected. Not cleaned.
    QString BuildOutputName(const QString& title, bool withExtension) const;
    /// The pattern of the controls.
    TNamePattern Pattern() const;

    QLabel* lblPrefix;
    QLineEdit* edPrefix;
    QCheckBox* chTitle;
    QCheckBox* chName;
    QCheckBox* chDate;
    QLabel* lblPostfix;
    QLineEdit* edPostfix;
    QLabel* lblSeparatingChar;
    QComboBox* cbSeparatingChar;
    QLabel* lblName;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TLangTranslator* siLang_frmNameFormat;

private:
    void LoadNameFormat();
    void SaveNameFormat();
    void FillSeparatorList();
    void AddSeparatorItems();
    void SetButtonCaptions();

    void edPrefixChange();
    void btnOkClick();
    void btnCancelClick();
    void siLang_frmNameFormatChangeLanguage();

    std::unique_ptr<TRegedit> m_store;
    QString SampleTitle;
    QString PreviewExtension;
};
