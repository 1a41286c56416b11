// The options dialog: its controls, loading and storing the options, the language list.
#include "frontend/settings/frmoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "frontend/update/updatecheck.h"

namespace {

// The smallest dialog width FitToContents allows, even when every caption is narrower.
constexpr int BaseWidth = 400;
// How many languages the drop-down shows before it scrolls.
constexpr int LanguageRows = 12;

QFrame* SeparatorLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Object names are what the translator's exclusions in the constructor refer to, so every
// translated control gets one here.
template <typename Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

/// A page that never shows must not make the dialog taller or wider.
QWidget* HiddenPage(const char* name, QWidget* parent) {
    auto* page = Named(new QWidget(parent), name);
    // With Ignored in both directions, the stacked widget leaves this page's size hint out when it
    // works out its own size.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return page;
}

} // namespace

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // The fixed-size hint removes resizing on Windows; FitToContents sets the actual size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();

    siLang_frmOptions = new TLangTranslator(QStringLiteral("frmOptions"), this);
    siLang_frmOptions->setObjectName(QStringLiteral("siLang_frmOptions"));
    // The built-in English text of IDS_1. SetCodeCaptions looks it up, so it must exist before the
    // first SetCodeCaptions call at the end of the constructor.
    siLang_frmOptions->SetBuiltInText(
        TLangTable::Strings, QStringLiteral("IDS_1"),
        QStringLiteral("Turn off computer, if the process was finished successfully"));
    // These three captions come from code in SetCodeCaptions, so the translator's Captions table
    // must not overwrite them.
    for (const QObject* control : {static_cast<QObject*>(btnOk), static_cast<QObject*>(chConvertShutdown),
                                   static_cast<QObject*>(chYouTubeShutdown)}) {
        siLang_frmOptions->ExcludeProperty(control->objectName(), TLangTable::Captions);
    }
    connect(siLang_frmOptions, &TLangTranslator::ChangeLanguage, this,
            &TfrmOptions::siLang_frmOptionsChangeLanguage);
    // Without the shared data module the translator is never attached, and the dialog keeps its
    // built-in texts.
    if (dmCommonData) {
        siLang_frmOptions->AttachToDispatcher(dmCommonData->siLangDispatcher1);
    }

    connect(btnOk, &QPushButton::clicked, this, &TfrmOptions::btnOkClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmOptions::btnUpdateClick);
    // activated is emitted only for a user's choice and not for setCurrentIndex, so setting the
    // combo in code never calls cbLangChange back.
    connect(cbLang, &QComboBox::activated, this, &TfrmOptions::cbLangChange);
    // clicked is not emitted by setChecked. This is why InitOptions calls chProxyClick and
    // chCDDBProxyClick itself after loading the options.
    connect(chProxy, &QCheckBox::clicked, this, &TfrmOptions::chProxyClick);
    connect(chCDDBProxy, &QCheckBox::clicked, this, &TfrmOptions::chCDDBProxyClick);
    SetCodeCaptions();
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    // Only one page of the stack is visible at a time, and no tabs or other control switches
    // pages. ShowOptions always selects tsYouTube.
    pcOptions = Named(new QStackedWidget(this), "pcOptions");
    layout->addWidget(pcOptions);

    tsYouTube = Named(new QWidget(pcOptions), "tsYouTube");
    auto* shown = new QVBoxLayout(tsYouTube);
    shown->setContentsMargins(0, 0, 0, 0);
    chProxy = Named(new QCheckBox(QStringLiteral("Use proxy server"), tsYouTube), "chProxy");
    shown->addWidget(chProxy);
    auto* proxyRow = new QHBoxLayout;
    lblAddress = Named(new QLabel(QStringLiteral("Address:"), tsYouTube), "lblAddress");
    edAddress = Named(new QLineEdit(tsYouTube), "edAddress");
    lblPort = Named(new QLabel(QStringLiteral("Port:"), tsYouTube), "lblPort");
    edPort = Named(new QLineEdit(tsYouTube), "edPort");
    edPort->setFixedWidth(60);
    lblAddress->setBuddy(edAddress);
    lblPort->setBuddy(edPort);
    proxyRow->addWidget(lblAddress);
    // Stretch factor 1 gives the address field all the spare width of the row, while the port
    // keeps its fixed 60 pixels.
    proxyRow->addWidget(edAddress, 1);
    proxyRow->addSpacing(8);
    proxyRow->addWidget(lblPort);
    proxyRow->addWidget(edPort);
    shown->addLayout(proxyRow);
    shown->addWidget(SeparatorLine(tsYouTube));
    chAutoPaste =
        Named(new QCheckBox(QStringLiteral("Auto-paste URLs from the Clipboard"), tsYouTube), "chAutoPaste");
    // No caption is set here: SetCodeCaptions gives this box the translated IDS_1 text.
    chYouTubeShutdown = Named(new QCheckBox(tsYouTube), "chYouTubeShutdown");
    shown->addWidget(chAutoPaste);
    shown->addWidget(chYouTubeShutdown);
    shown->addWidget(SeparatorLine(tsYouTube));
    chSplitArtist =
        Named(new QCheckBox(QStringLiteral("Take the artist from titles like \"Artist - Title\""), tsYouTube),
              "chSplitArtist");
    chSkipConverted =
        Named(new QCheckBox(QStringLiteral("Skip videos already converted"), tsYouTube), "chSkipConverted");
    chEvenLoudness =
        Named(new QCheckBox(QStringLiteral("Even loudness (ReplayGain tags in MP3 files)"), tsYouTube),
              "chEvenLoudness");
    shown->addWidget(chSplitArtist);
    shown->addWidget(chSkipConverted);
    shown->addWidget(chEvenLoudness);
    shown->addStretch(1);
    pcOptions->addWidget(tsYouTube);

    tsBurning = HiddenPage("tsBurning", pcOptions);
    auto* burning = new QVBoxLayout(tsBurning);
    chEject = Named(new QCheckBox(QStringLiteral("Eject the disc after burning"), tsBurning), "chEject");
    chVerify = Named(new QCheckBox(QStringLiteral("Verify the disc after burning"), tsBurning), "chVerify");
    burning->addWidget(chEject);
    burning->addWidget(chVerify);
    pcOptions->addWidget(tsBurning);

    tsGrabber = HiddenPage("tsGrabber", pcOptions);
    auto* grabber = new QGridLayout(tsGrabber);
    // The grabber proxy captions stay empty here; siLang_frmOptionsChangeLanguage copies them from
    // the shown page's proxy controls.
    chCDDBProxy = Named(new QCheckBox(tsGrabber), "chCDDBProxy");
    lblGrabberAddress = Named(new QLabel(tsGrabber), "lblGrabberAddress");
    edGrabberAddress = Named(new QLineEdit(tsGrabber), "edGrabberAddress");
    lblGrabberPort = Named(new QLabel(tsGrabber), "lblGrabberPort");
    edGrabberPort = Named(new QLineEdit(tsGrabber), "edGrabberPort");
    lblUserName = Named(new QLabel(QStringLiteral("User name:"), tsGrabber), "lblUserName");
    edGrabberUserName = Named(new QLineEdit(tsGrabber), "edGrabberUserName");
    lblPassword = Named(new QLabel(QStringLiteral("Password:"), tsGrabber), "lblPassword");
    edGrabberPassword = Named(new QLineEdit(tsGrabber), "edGrabberPassword");
    edGrabberPassword->setEchoMode(QLineEdit::Password);
    cbDrive = Named(new QComboBox(tsGrabber), "cbDrive");
    grabber->addWidget(chCDDBProxy, 0, 0, 1, 2);
    grabber->addWidget(lblGrabberAddress, 1, 0);
    grabber->addWidget(edGrabberAddress, 1, 1);
    grabber->addWidget(lblGrabberPort, 2, 0);
    grabber->addWidget(edGrabberPort, 2, 1);
    grabber->addWidget(lblUserName, 3, 0);
    grabber->addWidget(edGrabberUserName, 3, 1);
    grabber->addWidget(lblPassword, 4, 0);
    grabber->addWidget(edGrabberPassword, 4, 1);
    grabber->addWidget(cbDrive, 5, 0, 1, 2);
    pcOptions->addWidget(tsGrabber);

    tsConverter = HiddenPage("tsConverter", pcOptions);
    auto* converter = new QVBoxLayout(tsConverter);
    chConvertShutdown = Named(new QCheckBox(tsConverter), "chConvertShutdown");
    converter->addWidget(chConvertShutdown);
    pcOptions->addWidget(tsConverter);

    layout->addWidget(SeparatorLine(this));
    lblLanguage = Named(new QLabel(QStringLiteral("Language:"), this), "lblLanguage");
    cbLang = Named(new QComboBox(this), "cbLang");
    cbLang->setMaxVisibleItems(LanguageRows);
    lblLanguage->setBuddy(cbLang);
    layout->addWidget(lblLanguage);
    layout->addWidget(cbLang);
    layout->addWidget(SeparatorLine(this));

    auto* bottom = new QHBoxLayout;
    btnUpdate = Named(new QPushButton(QStringLiteral("Check for updates"), this), "btnUpdate");
    btnOk = Named(new QPushButton(QStringLiteral("OK"), this), "btnOk");
    // With auto-default off, Enter does not press Check for updates when that button has focus;
    // Enter goes to the default OK button.
    btnUpdate->setAutoDefault(false);
    btnOk->setDefault(true);
    bottom->addWidget(btnUpdate);
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    layout->addLayout(bottom);

    // Gives the dialog a size before any language is loaded, because InitOptions may come later.
    FitToContents();
}

void TfrmOptions::FitToContents() {
    // Captions grow and shrink with the language and none may be cut off; the height is what
    // the shown rows need, without an empty band. The page's new size reaches the dialog's
    // layout only when the page says so.
    pcOptions->updateGeometry();
    // activate() works out the layout now instead of on the next event loop pass, so minimumSize()
    // and sizeHint() already reflect the new captions.
    layout()->activate();
    // For example, captions that need 460 pixels give a width of 460, and captions that need 300
    // give 400.
    const int width = std::max(BaseWidth, layout()->minimumSize().width());
    // A layout with a height-for-width item, such as wrapped text, gets the height that fits
    // exactly the chosen width; otherwise the size hint's height is used.
    setFixedSize(width, layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                                      : layout()->sizeHint().height());
}

void TfrmOptions::InitOptions(std::int32_t productNumber, const QString& productKey) {
    // Every later load and save dereferences m_store, so InitOptions must run before ShowOptions.
    m_store = std::make_unique<TRegedit>(productKey, HKEY_CURRENT_USER);
    ProductNumber = productNumber;
    m_productKey = productKey;
    // Languages come first, so SetCodeCaptions already finds the active language's texts. The
    // enable rules run last because setChecked in LoadOptions does not emit clicked.
    LoadLanguages();
    SetCodeCaptions();
    LoadOptions();
    chProxyClick();
    chCDDBProxyClick();
}

void TfrmOptions::LoadLanguages() {
    // The stored index is read before anything else and is handed to LoadTranslationFile. The
    // combo is cleared even when there is no dispatcher.
    const qint32 index = m_store->Read(settings::LanguageIndex);
    cbLang->clear();
    if (!dmCommonData) {
        return;
    }
    TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
    // A translation file with faulty lines still gives its good ones; a missing one leaves
    // the built-in English.
    LoadTranslationFile(dispatcher, TranslationFilePath(), index);
    cbLang->addItems(dispatcher.LanguageNames());
    // The dispatcher counts languages from 1 and the combo rows from 0: language 1 is row 0.
    cbLang->setCurrentIndex(dispatcher.ActiveLanguage() - 1);
}

void TfrmOptions::LoadOptions() {
    TRegedit& store = *m_store;
    chAutoPaste->setChecked(store.Read(settings::AutoPaste));
    chProxy->setChecked(store.Read(settings::Proxy));
    edAddress->setText(store.Read(settings::Address));
    edPort->setText(store.Read(settings::Port));
    chYouTubeShutdown->setChecked(store.Read(settings::YouTubeShutdown));
    chSplitArtist->setChecked(store.Read(settings::SplitArtist));
    chSkipConverted->setChecked(store.Read(settings::SkipConverted));
    chEvenLoudness->setChecked(store.Read(settings::EvenLoudness));
    chEject->setChecked(store.Read(settings::EjectAfterBurning));
    chVerify->setChecked(store.Read(settings::VerifyAfterBurning));
    chConvertShutdown->setChecked(store.Read(settings::ConvertShutdown));
    chCDDBProxy->setChecked(store.Read(settings::CDDBProxy));
    edGrabberAddress->setText(store.Read(settings::CDDBAddress));
    edGrabberPort->setText(store.Read(settings::CDDBPort));
    edGrabberUserName->setText(store.Read(settings::UserName));
    edGrabberPassword->setText(store.Read(settings::Password));
    // A stored drive that is not in the combo makes findText return -1, which leaves no item
    // selected. An empty stored value leaves the combo untouched.
    const QString drive = store.Read(settings::CurrentDrive);
    if (!drive.isEmpty()) {
        cbDrive->setCurrentIndex(cbDrive->findText(drive));
    }
}

void TfrmOptions::SaveOptions() {
    TRegedit& store = *m_store;
    // Without a dispatcher, language 1 is stored.
    const int language = dmCommonData ? dmCommonData->siLangDispatcher1.ActiveLanguage() : 1;
    store.Write(settings::LanguageIndex, language);
    store.Write(settings::AutoPaste, chAutoPaste->isChecked());
    store.Write(settings::Proxy, chProxy->isChecked());
    store.Write(settings::Address, edAddress->text());
    store.Write(settings::Port, edPort->text());
    store.Write(settings::EjectAfterBurning, chEject->isChecked());
    store.Write(settings::VerifyAfterBurning, chVerify->isChecked());
    store.Write(settings::ConvertShutdown, chConvertShutdown->isChecked());
    store.Write(settings::YouTubeShutdown, chYouTubeShutdown->isChecked());
    store.Write(settings::SplitArtist, chSplitArtist->isChecked());
    store.Write(settings::SkipConverted, chSkipConverted->isChecked());
    store.Write(settings::EvenLoudness, chEvenLoudness->isChecked());
    store.Write(settings::CurrentDrive, cbDrive->currentText());
    store.Write(settings::CDDBProxy, chCDDBProxy->isChecked());
    store.Write(settings::CDDBAddress, edGrabberAddress->text());
    store.Write(settings::CDDBPort, edGrabberPort->text());
    store.Write(settings::UserName, edGrabberUserName->text());
    store.Write(settings::Password, edGrabberPassword->text());
}

void TfrmOptions::ShowOptions(bool hideAutoPaste) {
    pcOptions->setCurrentWidget(tsYouTube);
    // A hidden row takes no space in the layout, so the refit below makes the dialog shorter by
    // that row.
    chAutoPaste->setVisible(!hideAutoPaste);
    FitToContents();
    // exec() blocks until the dialog is accepted, rejected or closed with its close box.
    exec();
    // There is no way to discard changes: every closing stores them.
    SaveOptions();
}

QString TfrmOptions::ProxyText() const {
    // For example, a checked box with address "host" and port "8080" gives "host:8080".
    return chProxy->isChecked() ? edAddress->text() + QLatin1Char(':') + edPort->text() : QString();
}

void TfrmOptions::SetCodeCaptions() {
    // The OK caption comes from the shared translator's IDS_14. The shutdown text comes from this
    // form's own table, so the two shutdown boxes always show the same words.
    btnOk->setText(SharedTranslator().LookupText(QStringLiteral("IDS_14")));
    const QString shutdown = siLang_frmOptions->LookupText(QStringLiteral("IDS_1"));
    chConvertShutdown->setText(shutdown);
    chYouTubeShutdown->setText(shutdown);
}

void TfrmOptions::btnOkClick() {
    // Accepting only ends exec(); ShowOptions stores the options afterwards.
    accept();
}

void TfrmOptions::btnUpdateClick() {
    // Passes on the values from InitOptions; before InitOptions these are 0 and an empty key.
    StartUpdateCheck(ProductNumber, m_productKey, true);
}

void TfrmOptions::cbLangChange(int index) {
    if (dmCommonData) {
        // Converts the 0-based combo row back to the dispatcher's 1-based language number.
        dmCommonData->siLangDispatcher1.SetActiveLanguage(index + 1);
    }
}

void TfrmOptions::chProxyClick() {
    // Disabling only greys out the fields: their text is kept and SaveOptions still stores it.
    const bool enabled = chProxy->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(lblAddress), static_cast<QWidget*>(edAddress),
                             static_cast<QWidget*>(lblPort), static_cast<QWidget*>(edPort)}) {
        control->setEnabled(enabled);
    }
}

void TfrmOptions::chCDDBProxyClick() {
    const bool enabled = chCDDBProxy->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(lblGrabberAddress), static_cast<QWidget*>(edGrabberAddress),
          static_cast<QWidget*>(lblGrabberPort), static_cast<QWidget*>(edGrabberPort),
          static_cast<QWidget*>(lblUserName), static_cast<QWidget*>(edGrabberUserName),
          static_cast<QWidget*>(lblPassword), static_cast<QWidget*>(edGrabberPassword)}) {
        control->setEnabled(enabled);
    }
}

bool TfrmOptions::FormShortCut(QKeyEvent* event) {
    // Only a plain Escape is handled here; Escape with a modifier goes on to QDialog's own
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Rejecting does not discard anything: ShowOptions stores the options after exec()
        // returns, whatever the result.
        reject();
        return true;
    }
    return false;
}

void TfrmOptions::keyPressEvent(QKeyEvent* event) {
    // Keys not used here go to QDialog, where Enter presses the default OK button.
    if (!FormShortCut(event)) {
        QDialog::keyPressEvent(event);
    }
}

void TfrmOptions::siLang_frmOptionsChangeLanguage() {
    SetCodeCaptions();
    // Before LoadLanguages has filled the combo, there is no row to select.
    if (dmCommonData && cbLang->count() > 0) {
        cbLang->setCurrentIndex(dmCommonData->siLangDispatcher1.ActiveLanguage() - 1);
    }
    // The grabber page repeats the proxy captions of the shown page.
    chCDDBProxy->setText(chProxy->text());
    lblGrabberAddress->setText(lblAddress->text());
    lblGrabberPort->setText(lblPort->text());
    // The new language's captions may be wider or narrower, so the size is worked out again.
    FitToContents();
}
