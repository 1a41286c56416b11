// The options dialog: proxy, automatic pasting, power-off after a run, the interface
// language and a manual update check; also where the translation file is loaded.
#pragma once

#include <cstdint>
#include <memory>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class TLangTranslator;
class TRegedit;

/// Created once by the main window and hidden between uses; its controls are the working
/// copy of the options that other windows read directly. Every closing stores all its
/// values, also those of the three pages this program never shows (disc burning, CD
/// grabbing, a converter), which are written back as they were loaded.
class TfrmOptions final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget* parent);
    ~TfrmOptions() override;
    TfrmOptions(const TfrmOptions&) = delete;
    TfrmOptions& operator=(const TfrmOptions&) = delete;

    /// Called once, right after creation and before any other dialog is made: opens the
    /// store on productKey, loads the translation file and activates the stored language,
    /// and loads every option. productNumber and productKey are passed on to update checks.
    void InitOptions(std::int32_t productNumber, const QString& productKey);
    /// Shows the dialog modally with the auto-paste box unless hideAutoPaste (as high as its
    /// shown rows need) and stores every option when it closes, however it was closed.
    void ShowOptions(bool hideAutoPaste);

    /// The video component's proxy: edAddress + ":" + edPort while chProxy is checked,
    /// else "". Not validated: an empty address or port gives ":" and what there is.
    QString ProxyText() const;

    std::int32_t ProductNumber = 0;

    // The page this program shows.
    QCheckBox* chProxy;
    QLabel* lblAddress;
    QLineEdit* edAddress;
    QLabel* lblPort;
    QLineEdit* edPort;
    QCheckBox* chAutoPaste;
    QCheckBox* chYouTubeShutdown;
    QCheckBox* chSplitArtist;
    QCheckBox* chSkipConverted;
    QCheckBox* chEvenLoudness;
    // Always shown below the page.
    QLabel* lblLanguage;
    QComboBox* cbLang;
    QPushButton* btnUpdate;
    QPushButton* btnOk;
    // The pages this program never shows.
    QCheckBox* chEject;
    QCheckBox* chVerify;
    QCheckBox* chConvertShutdown;
    QCheckBox* chCDDBProxy;
    QLabel* lblGrabberAddress;
    QLineEdit* edGrabberAddress;
    QLabel* lblGrabberPort;
    QLineEdit* edGrabberPort;
    QLabel* lblUserName;
    QLineEdit* edGrabberUserName;
    QLabel* lblPassword;
    QLineEdit* edGrabberPassword;
    QComboBox* cbDrive;

    TLangTranslator* siLang_frmOptions;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    /// The width the captions of the active language need (at least the design's) and the
    /// height of the rows that are shown.
    void FitToContents();
    void LoadLanguages();
    void LoadOptions();
    void SaveOptions();
    void SetCodeCaptions();

    void btnOkClick();
    void btnUpdateClick();
    void cbLangChange(int index);
    void chProxyClick();
    void chCDDBProxyClick();
    /// Escape closes the dialog like its close box; true when the key was used.
    bool FormShortCut(QKeyEvent* event);
    void siLang_frmOptionsChangeLanguage();

    QStackedWidget* pcOptions;
    QWidget* tsYouTube;
    QWidget* tsBurning;
    QWidget* tsGrabber;
    QWidget* tsConverter;

    std::unique_ptr<TRegedit> m_store;
    QString m_productKey;
};
