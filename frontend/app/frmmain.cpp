// The main window: layout, actions, owned objects, start-up and shut-down.
#include "frontend/app/frmmain.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frontend/app/actionbutton.h"
#include "frontend/app/apperror.h"
#include "frontend/app/applicationevents.h"
#include "frontend/app/converternotice.h"
#include "frontend/app/hintwidth.h"
#include "frontend/app/jobintake.h"
#include "frontend/app/registrynotice.h"
#include "frontend/app/windowmessages.h"
#include "frontend/app/windowmessageserver.h"
#include "frontend/conversion/conversionrun.h"
#include "frontend/conversion/frmmp3tags.h"
#include "frontend/conversion/frmnameformat.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/conversion/outputname.h"
#include "frontend/conversion/outputpath.h"
#include "frontend/conversion/presets.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/addressanalysis.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/frmyoutubeplaylist.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblist.h"
#include "frontend/jobs/joblistactions.h"
#include "frontend/settings/frmoptions.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "frontend/shell/datafolders.h"
#include "frontend/shell/fileversion.h"
#include "frontend/shell/folderbrowser.h"
#include "frontend/toolbar/frtoolbar.h"
#include "frontend/update/updatecheck.h"
#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

// Set while the main window is being built and while it is alive; cleared again if building throws
// or the window is destroyed, so other code can test it for null.
TfrmMain* frmMain = nullptr;

namespace {

// BuildForm gives the window exactly this size and makes it fixed, so the layout never stretches
// beyond it.
constexpr int ClientWidth = 644;
constexpr int ClientHeight = 455;
// The design's button size; a language whose caption needs more gets more.
constexpr int ButtonWidth = 89;
// Convert is six pixels taller than this.
constexpr int ButtonHeight = 25;
// The hint over the empty list is at most this wide, and narrower when its lines allow.
constexpr int HelpPanelWidth = 420;

// The key handed to the settings store, the options window and the name-format window.
QString ProductKeyText() {
    return QString::fromUtf16(settings::ProductKey);
}

// Works for any settings entry whose name member is UTF-16 text; the result is the registry value
// name, as for settings::FirstStart.
template <typename Value> QString ValueName(const Value& value) {
    return QString::fromUtf16(value.name);
}

/// Tahoma at 11 pixels where it is installed, as designed; else the desktop's font.
QFont DesignFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        QFont font(QStringLiteral("Tahoma"));
        // The size is set in pixels to match the layout's pixel measures.
        font.setPixelSize(11);
        return font;
    }
    return QGuiApplication::font();
}

// Object names are what the language table keys on, as the ExcludeProperty calls show.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Every button starts at the design size; FitCaptions widens it later when its caption needs more.
QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(ButtonWidth, ButtonHeight);
    return button;
}

// A label's caption as a name: without the colon (or full-width colon) and spaces after it.
QString Heading(const QLabel* label) {
    QString text = label->text();
    // Strips mixed endings in any order: "Presets: " loses the space, then the colon, giving
    // "Presets".
    while (text.endsWith(u':') || text.endsWith(u'\uFF1A') || text.endsWith(u' ')) {
        text.chop(1);
    }
    return text;
}

// The timer is returned stopped; the interval is in milliseconds.
QTimer* MakeTimer(const char* name, int interval, QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    return timer;
}

QString WithoutTrailingSlash(QString folder) {
    // The size check keeps a lone "/"; "C:/Videos//" becomes "C:/Videos".
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

} // namespace

// No maximize button: the window has a fixed size.
TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    // Assigned before Construct, so code run while building can already reach the window.
    frmMain = this;
    try {
        Construct();
    } catch (...) {
        // The window is not there for anyone to reach.
        frmMain = nullptr;
        // The caller still sees the failure.
        throw;
    }
}

// Order matters: widgets come first, since everything after uses them; the options window is set
// up before ApplySiteEngine and ApplyProxy read its proxy and engine choice; the run is made last,
// as RunControls hands it the process window, the timers and the analysis state.
void TfrmMain::Construct() {
    BuildForm();
    // The title is the display name, a space, and the executable's file version.
    setWindowTitle(QGuiApplication::applicationDisplayName() + u' ' +
                   GetFileVersionText(QCoreApplication::applicationFilePath()));
    // COM is set up on this thread before the converter object is created.
    CoInitialize(nullptr);
    // Told once the window is shown, in the language the options load.
    m_converterCreated = converter.Create();
    // Each message the converter reports is shown as an error dialog through the shared
    // translator.
    converter.SetDiagnosticHandler([](const std::string& message) {
        SharedTranslator().MessageDlg(QString::fromStdString(message), TMsgDlgType::Error, mbOK);
    });
    // Without common data, neither translator is attached to the language dispatcher.
    if (dmCommonData) {
        siLang1->AttachToDispatcher(dmCommonData->siLangDispatcher1);
        frToolBar1->siLang1->AttachToDispatcher(dmCommonData->siLangDispatcher1);
    }
    // Values are read and written under the product key in HKEY_CURRENT_USER.
    regedit = std::make_unique<TRegedit>(ProductKeyText(), HKEY_CURRENT_USER);
    frmOptions = new TfrmOptions(this);
    frmOptions->InitOptions(ProductNumber, ProductKeyText());
    frmYouTubePlaylist = new TfrmYouTubePlaylist(this);
    frmNameFormat = new TfrmNameFormat(this);
    frmNameFormat->InitNameFormat(ProductKeyText());
    frmMP3Tags = new TfrmMP3Tags(this);
    frmProcess = new TfrmProcess(this);
    frToolBar1->SetProductNumber(ProductNumber);
    // The id is compared in ApplicationEvents1Message; the server is parented to this window and
    // goes with it.
    installedMessage = RegisterWindowMessage(QString::fromLatin1(InstalledMessageName));
    new TWindowMessageServer({QString::fromLatin1(InstalledMessageName)}, this);
    // The key's text in the active language, with the current English caption as the default; the
    // panel is then fitted to it.
    lblHelp->setText(SharedText(QStringLiteral("IDS_80"), lblHelp->text()));
    FitHintPanel(lblHelp, HelpPanelWidth);
    acURLParsingCancel->setText(SharedText(QStringLiteral("IDS_10"), acURLParsingCancel->text()));
    FillPresets();
    CreateJobList();
    ApplySiteEngine();
    ApplyProxy();
    FitCaptions();
    DescribeForScreenReaders();
    conversionRun = std::make_unique<TConversionRun>(RunControls(), this);

    connect(tmShow, &QTimer::timeout, this, Guarded(this, &TfrmMain::tmShowTimer));
    connect(btnOutput, &QPushButton::clicked, this, Guarded([this] { btnOutputClick(); }));
    connect(edOutputFolder, &QLineEdit::textChanged, this, Guarded([this] { edOutputChange(); }));
    connect(acNameFormat, &QAction::triggered, this, Guarded([this] { acNameFormatExecute(); }));
    connect(btnOptions, &QPushButton::clicked, this, Guarded([this] { btnOptionsClick(); }));
    connect(btnConvert, &QPushButton::clicked, this, Guarded([this] { btnConvertClick(); }));
    connect(acTags, &QAction::triggered, this, Guarded([this] { acTagsExecute(); }));
    connect(siLang1, &TLangTranslator::ChangeLanguage, this, Guarded(this, &TfrmMain::siLang1ChangeLanguage));
    connect(ApplicationEvents1, &TApplicationEvents::Message, this,
            Guarded(this, &TfrmMain::ApplicationEvents1Message));
    // analysis->pmFilesPopup runs before the menu opens, at the clicked point mapped from viewport
    // to screen coordinates.
    connect(lvFiles, &QTreeWidget::customContextMenuRequested, this, Guarded([this](const QPoint& position) {
                analysis->pmFilesPopup();
                pmFiles->popup(lvFiles->viewport()->mapToGlobal(position));
            }));
    // The list's actions without buttons (paste and download, copy, open, remove all, the
    // list files) are in its menu; the menu key and Shift+F10 open it at the current row.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(key, lvFiles, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, Guarded([this] {
                    // A second press while the menu is open does nothing.
                    if (pmFiles->isVisible()) {
                        return;
                    }
                    const QTreeWidgetItem* current = lvFiles->currentItem();
                    // At the current row's centre, or at the middle of the list when no row is
                    // current.
                    const QPoint position = current ? lvFiles->visualItemRect(current).center()
                                                    : lvFiles->viewport()->rect().center();
                    analysis->pmFilesPopup();
                    pmFiles->popup(lvFiles->viewport()->mapToGlobal(position));
                }));
    }
    // Runs last, once every object it may reach exists.
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The run refers to the process window, the timers and the component objects.
    conversionRun.reset();
    // Disconnects the clipboard before the dialogs are deleted, so no clipboard change reaches a
    // half-destroyed window.
    FormDestroy();
    delete frmMP3Tags;
    delete frmProcess;
    delete frmNameFormat;
    delete frmOptions;
    delete frmYouTubePlaylist;
    regedit.reset();
    // Cleared only if it still points to this window.
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

// Adding the action to the window makes its shortcut work while the window is active, whether or
// not a button or menu shows it.
QAction* TfrmMain::MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                              bool enabled) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    addAction(action);
    return action;
}

void TfrmMain::BuildForm() {
    setObjectName(QStringLiteral("frmMain"));
    setFont(DesignFont());
    setFixedSize(ClientWidth, ClientHeight);

    acPaste = MakeAction("acPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), true);
    acPasteAndDownload = MakeAction("acPasteAndDownload", QStringLiteral("Paste and Download"), {}, true);
    acRemove = MakeAction("acRemove", QStringLiteral("Remove"), QKeySequence(Qt::Key_Delete), false);
    acRemoveAll = MakeAction("acRemoveAll", QStringLiteral("Remove All"), {}, false);
    // No caption and in no menu: only its Ctrl+A shortcut reaches it.
    acSelectAll = MakeAction("acSelectAll", QString(), QKeySequence(Qt::CTRL | Qt::Key_A), false);
    acCopyTitle =
        MakeAction("acCopyTitle", QStringLiteral("Copy Title"), QKeySequence(Qt::CTRL | Qt::Key_C), false);
    acCopyURL = MakeAction("acCopyURL", QStringLiteral("Copy URL"), {}, false);
    acOpenURL = MakeAction("acOpenURL", QStringLiteral("Open URL in Browser..."), {}, false);
    acEditPlaylist = MakeAction("acEditPlaylist", QStringLiteral("Videos..."), {}, false);
    acTags = MakeAction("acTags", QStringLiteral("Tags..."), {}, false);
    acSaveList =
        MakeAction("acSaveList", QStringLiteral("Save list..."), QKeySequence(Qt::CTRL | Qt::Key_S), false);
    acLoadList =
        MakeAction("acLoadList", QStringLiteral("Load list..."), QKeySequence(Qt::CTRL | Qt::Key_L), true);
    acNameFormat = MakeAction("acNameFormat", QStringLiteral("Output name..."), {}, true);
    acURLParsingCancel =
        MakeAction("acURLParsingCancel", QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape), false);
    // Starts hidden and disabled, so Escape does nothing until it is enabled.
    acURLParsingCancel->setVisible(false);

    frToolBar1 = new TfrToolBar(this);
    lblInput = MakeLabel("lblInput", QStringLiteral("Input URLs:"), this);

    lvFiles = new QTreeWidget(this);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    // The three widths total 580 pixels, inside the 628 left between the 8-pixel side margins.
    lvFiles->setColumnCount(3);
    lvFiles->setHeaderLabels({QStringLiteral("Name:"), QStringLiteral("Type:"), QStringLiteral("Duration:")});
    // Only the duration column is aligned right.
    lvFiles->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lvFiles->setHeaderHidden(true);
    lvFiles->setColumnWidth(0, 380);
    lvFiles->setColumnWidth(1, 120);
    lvFiles->setColumnWidth(2, 80);
    // A flat list: no expand marks in the first column.
    lvFiles->setRootIsDecorated(false);
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the list emit customContextMenuRequested, which Construct connects.
    lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);

    // The hint lies over the empty list; clicks and drops go through to the list.
    pnlHelp = new QWidget(lvFiles->viewport());
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    pnlHelp->setAttribute(Qt::WA_TransparentForMouseEvents);
    shHelp = new QFrame(pnlHelp);
    shHelp->setObjectName(QStringLiteral("shHelp"));
    shHelp->setFrameShape(QFrame::Box);
    // Filled in the tooltip colours, so it stands out over the list's background.
    shHelp->setAutoFillBackground(true);
    shHelp->setBackgroundRole(QPalette::ToolTipBase);
    lblHelp =
        MakeLabel("lblHelp",
                  QStringLiteral("Copy a YouTube link from you browser address bar and paste here"), pnlHelp);
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignCenter);
    lblHelp->setForegroundRole(QPalette::ToolTipText);
    auto* helpLayout = new QGridLayout(pnlHelp);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->addWidget(shHelp, 0, 0);
    // Frame and label share one cell; the label is drawn on the frame.
    helpLayout->addWidget(lblHelp, 0, 0);
    lblHelp->setContentsMargins(12, 8, 12, 8);
    // This layout centres the panel in the list's visible area.
    auto* viewportLayout = new QGridLayout(lvFiles->viewport());
    pnlHelp->setFixedWidth(HelpPanelWidth);
    viewportLayout->addWidget(pnlHelp, 0, 0, Qt::AlignCenter);

    // Empty captions: bound buttons show their action's caption.
    btnPaste = MakeButton("btnPaste", QString(), this);
    btnCancel = MakeButton("btnCancel", QString(), this);
    Button1 = MakeButton("Button1", QString(), this);
    btnTags = MakeButton("btnTags", QString(), this);
    Button2 = MakeButton("Button2", QString(), this);
    BindButtonToAction(btnPaste, acPaste);
    BindButtonToAction(btnCancel, acURLParsingCancel);
    BindButtonToAction(Button1, acRemove);
    BindButtonToAction(btnTags, acTags);
    BindButtonToAction(Button2, acEditPlaylist);

    lblOutputFolder = MakeLabel("lblOutputFolder", QStringLiteral("Output folder:"), this);
    edOutputFolder = new QLineEdit(this);
    edOutputFolder->setObjectName(QStringLiteral("edOutputFolder"));
    btnOutput = MakeButton("btnOutput", QStringLiteral("Browse..."), this);
    btnNameFormat = MakeButton("btnNameFormat", QString(), this);
    BindButtonToAction(btnNameFormat, acNameFormat);

    lblPresets = MakeLabel("lblPresets", QStringLiteral("Presets:"), this);
    cbPresets = new QComboBox(this);
    cbPresets->setObjectName(QStringLiteral("cbPresets"));
    cbPresets->setMaxVisibleItems(15);
    cbPresets->setMinimumWidth(300);
    btnOptions = MakeButton("btnOptions", QStringLiteral("Options..."), this);
    btnConvert = MakeButton("btnConvert", QStringLiteral("Convert"), this);
    // Convert is 31 pixels high and bold.
    btnConvert->setMinimumHeight(ButtonHeight + 6);
    QFont bold = btnConvert->font();
    bold.setBold(true);
    btnConvert->setFont(bold);

    // Timer1 ticks each second, tmBatch and tmShow every 50 ms; tmShow is started in FormShow and
    // stopped on its first tick.
    Timer1 = MakeTimer("Timer1", 1000, this);
    tmBatch = MakeTimer("tmBatch", 50, this);
    tmShow = MakeTimer("tmShow", 50, this);

    pmFiles = new QMenu(this);
    pmFiles->setObjectName(QStringLiteral("pmFiles"));
    pmFiles->addAction(acPaste);
    pmFiles->addAction(acPasteAndDownload);
    pmFiles->addSeparator();
    pmFiles->addAction(acCopyTitle);
    pmFiles->addAction(acCopyURL);
    pmFiles->addAction(acOpenURL);
    pmFiles->addSeparator();
    pmFiles->addAction(acRemove);
    pmFiles->addAction(acRemoveAll);
    pmFiles->addSeparator();
    pmFiles->addAction(acTags);
    pmFiles->addSeparator();
    pmFiles->addAction(acSaveList);
    pmFiles->addAction(acLoadList);

    auto* layout = new QVBoxLayout(this);
    // No top margin: the toolbar sits against the window's upper edge.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    layout->addWidget(frToolBar1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->setSpacing(4);
    body->addWidget(lblInput);
    // Stretch factor 1: the list takes all spare height.
    body->addWidget(lvFiles, 1);
    auto* listButtons = new QHBoxLayout;
    // Cancel takes the place of Paste while addresses are analysed: one cell, Cancel on top.
    auto* pasteCell = new QGridLayout;
    pasteCell->addWidget(btnPaste, 0, 0);
    pasteCell->addWidget(btnCancel, 0, 0);
    listButtons->addLayout(pasteCell);
    listButtons->addWidget(Button1);
    listButtons->addWidget(btnTags);
    listButtons->addWidget(Button2);
    listButtons->addStretch();
    body->addLayout(listButtons);
    body->addSpacing(6);
    body->addWidget(lblOutputFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edOutputFolder, 1);
    folderRow->addWidget(btnOutput);
    folderRow->addWidget(btnNameFormat);
    body->addLayout(folderRow);
    body->addSpacing(6);
    body->addWidget(lblPresets);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(cbPresets);
    presetRow->addStretch();
    presetRow->addWidget(btnOptions);
    presetRow->addWidget(btnConvert);
    body->addLayout(presetRow);
    layout->addLayout(body, 1);
    // Needs every widget in the order, the toolbar's buttons too, so it runs after they exist.
    SetKeyboardOrder();

    siLang1 = new TLangTranslator(QStringLiteral("frmMain"), this);
    siLang1->setObjectName(QStringLiteral("siLang1"));
    // The code sets these itself: the title with the version, the hint and the Cancel caption.
    siLang1->ExcludeProperty(QStringLiteral("TfrmMain"), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("lblHelp"), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("acURLParsingCancel"), TLangTable::Captions);
    // Buttons bound to actions show their action's caption.
    for (const QPushButton* bound : {btnPaste, btnCancel, Button1, btnTags, Button2, btnNameFormat}) {
        siLang1->ExcludeProperty(bound->objectName(), TLangTable::Captions);
    }
    // Parented to the window; its destructor removes the application filter.
    ApplicationEvents1 = new TApplicationEvents(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Uses the fixed size set above to centre the window on the primary screen's free area.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmMain::SetKeyboardOrder() {
    // The labels name their fields for screen readers and hand the focus on.
    lblInput->setBuddy(lvFiles);
    lblOutputFolder->setBuddy(edOutputFolder);
    lblPresets->setBuddy(cbPresets);
    // Tab follows the window as it reads, top to bottom and left to right, starting in the job
    // list; the maker's bar, which only opens web pages, comes last.
    const QList<QWidget*> order = {lvFiles,
                                   btnPaste,
                                   btnCancel,
                                   Button1,
                                   btnTags,
                                   Button2,
                                   edOutputFolder,
                                   btnOutput,
                                   btnNameFormat,
                                   cbPresets,
                                   btnOptions,
                                   btnConvert,
                                   frToolBar1->btnHome,
                                   frToolBar1->btnForum,
                                   frToolBar1->btnNews,
                                   frToolBar1->btnNewsletter,
                                   frToolBar1->btnPartners,
                                   frToolBar1->btnHelp,
                                   frToolBar1->btnSupport,
                                   frToolBar1->btnPrograms};
    // Each call links one widget to the next; 20 widgets take 19 calls.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    lvFiles->setFocus();
}

void TfrmMain::DescribeForScreenReaders() {
    // The headings above the list and the folder field name them (the presets are tied to
    // their label as its buddy: a combo box here is named by its entry); the hint over the
    // empty list tells what to do with the list. All follow the language.
    lvFiles->setAccessibleName(Heading(lblInput));
    edOutputFolder->setAccessibleName(Heading(lblOutputFolder));
    lvFiles->setAccessibleDescription(lblHelp->text());
    // "Browse..." alone does not say what it chooses.
    btnOutput->setAccessibleDescription(lblOutputFolder->text());
}

void TfrmMain::FitCaptions() {
    // The layout keeps each button at least as wide as its caption needs.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        // A caption needing 120 pixels makes the button 120 wide; one needing 60 keeps the
        // design's 89.
        button->setMinimumWidth(std::max(ButtonWidth, button->sizeHint().width()));
    }
}

void TfrmMain::FormCreate() {
    setAcceptDrops(true);
    // The connection is kept so FormDestroy can undo it.
    nextClipboardViewer = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                                  Guarded([this] { HandleClipboardChange(); }));
}

void TfrmMain::FormShow() {
    // Settings load first; the timer then runs the start-up steps 50 ms later, once the window is
    // on screen.
    LoadMainSettings();
    tmShow->start();
}

void TfrmMain::FormClose() {
    SaveMainSettings();
}

void TfrmMain::FormDestroy() {
    // No drops reach the window while it is being destroyed.
    setAcceptDrops(false);
    disconnect(nextClipboardViewer);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads the settings; a window restored from the task bar is shown
    // again without a start-up step.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        try {
            FormShow();
        } catch (...) {
            HandleCurrentException();
        }
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // While a run is active the process window keeps this window disabled; a close that
    // reaches it anyway (from the desktop) would free what the run is using.
    if (conversionRun && conversionRun->Active()) {
        // The desktop's close request is refused; nothing is saved.
        event->ignore();
        return;
    }
    // An analysis still uses the window's objects: it is cancelled, and the window closes
    // when it has ended.
    if (!analysis->CloseQuery()) {
        event->ignore();
        return;
    }
    try {
        FormClose();
    } catch (...) {
        // The settings could not be stored; the user is told and the window still closes.
        HandleCurrentException();
    }
    event->accept();
}

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change, such as one a language brings, alters caption widths, so the buttons are
    // refitted.
    if (event->type() == QEvent::FontChange) {
        FitCaptions();
    }
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs are accepted; other drags show the no-drop cursor.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TfrmMain::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Web URLs are skipped; the list may end up empty and is still passed on.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    // Accepted before handling, so the drag ends normally even if handling fails.
    event->acceptProposedAction();
    try {
        HandleDroppedFiles(paths);
    } catch (...) {
        HandleCurrentException();
    }
}

void TfrmMain::SaveMainSettings() {
    // From now on the hint frame is hidden, since LoadMainSettings shows it only while this value
    // is true.
    regedit->WriteBool(ValueName(settings::FirstStart), false);
    // The index is stored as is, -1 when nothing is selected.
    regedit->WriteInteger(ValueName(settings::Preset), cbPresets->currentIndex());
    const QString folder = edOutputFolder->text();
    // A folder that is empty or does not exist leaves the stored one unchanged.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        regedit->WriteString(ValueName(settings::LastOutputFolder), folder);
    }
}

void TfrmMain::LoadMainSettings() {
    // The hint frame shows only until the settings are first saved.
    shHelp->setVisible(regedit->Read(settings::FirstStart));
    QString folder = regedit->Read(settings::LastOutputFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // The fallback is the user data folder named after the executable's base name, e.g. "tool"
        // for "tool.exe".
        folder = GetUserDataFolder(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    }
    edOutputFolder->setText(WithoutTrailingSlash(folder));
}

void TfrmMain::FillPresets() {
    ::FillPresets(cbPresets, *regedit, SharedTranslator());
}

QString TfrmMain::PresetExtension() const {
    return ::PresetExtension(cbPresets);
}

void TfrmMain::ApplyProxy() {
    // The BSTR lives until the call returns.
    const Bstr name(frmOptions->ProxyText().toStdU16String());
    CHttpVideoDownload1.SetProxy(name.Get());
    analysis->SetProxy(frmOptions->ProxyText());
}

void TfrmMain::ApplySiteEngine() {
    UseSiteEngine(frmOptions->SiteEngineChoice(), frmOptions->ProxyText(), CHttpVideoDownload1,
                  CYoutubePlayList1);
}

void TfrmMain::ReportStartupProblems() {
    ReportReplacedRegistry();
    // FAILED is true for any negative HRESULT.
    if (FAILED(m_converterCreated)) {
        ReportMissingConverter(m_converterCreated);
    }
}

void TfrmMain::tmShowTimer() {
    // Stopped first, so the start-up steps run exactly once.
    tmShow->stop();
    ReportStartupProblems();
    StartUpdateCheck(ProductNumber, ProductKeyText(), false);
    ProcessCommandLine();
    if (analysis->autoStartDownload) {
        // The run starts as if Convert were pressed.
        btnConvert->click();
    } else if (acPaste->isEnabled() && frmOptions->chAutoPaste->isChecked()) {
        // Set before the paste so its analysis runs quietly; reset when Execute runs nothing, so
        // later pastes are not quiet.
        analysis->quietAnalysis = true;
        if (!ActionList1->Execute(acPaste))
            analysis->quietAnalysis = false;
    }
}

void TfrmMain::btnOutputClick() {
    const QString text = edOutputFolder->text();
    // Starts in the typed folder if it exists, otherwise in the stored last folder, with the typed
    // text as default.
    const QString start = !text.isEmpty() && QFileInfo(text).isDir()
                              ? text
                              : regedit->ReadString(ValueName(settings::LastOutputFolder), text);
    // Cancelling gives no value and changes nothing.
    if (const std::optional<QString> chosen = BrowseForFolder(this, lblOutputFolder->text(), start)) {
        edOutputFolder->setText(*chosen);
        // Stored at once, without waiting for the window to close.
        regedit->WriteString(ValueName(settings::LastOutputFolder), *chosen);
    }
}

void TfrmMain::edOutputChange() {
    edOutputFolder->setToolTip(edOutputFolder->text());
}

void TfrmMain::acNameFormatExecute() {
    frmNameFormat->ShowNameFormat(PresetExtension());
}

void TfrmMain::btnOptionsClick() {
    // Auto-paste runs only when this dialog switches it on, not when it was already on.
    const bool autoPasteBefore = frmOptions->chAutoPaste->isChecked();
    frmOptions->ShowOptions(false);
    // Reapplied after every visit, whether or not anything changed.
    ApplySiteEngine();
    ApplyProxy();
    if (!autoPasteBefore && frmOptions->chAutoPaste->isChecked()) {
        analysis->quietAnalysis = true;
        if (!ActionList1->Execute(acPaste))
            analysis->quietAnalysis = false;
    }
}

void TfrmMain::siLang1ChangeLanguage() {
    lblHelp->setText(SharedText(QStringLiteral("IDS_80"), lblHelp->text()));
    FitHintPanel(lblHelp, HelpPanelWidth);
    acURLParsingCancel->setText(SharedText(QStringLiteral("IDS_10"), acURLParsingCancel->text()));
    FillPresets();
    FitCaptions();
    DescribeForScreenReaders();
}

void TfrmMain::ApplicationEvents1Message(QObject* receiver, QEvent* event, bool* handled) {
    // Both the id and the receiver must match; other messages pass on with handled still false.
    if (static_cast<int>(event->type()) == installedMessage && receiver == QCoreApplication::instance()) {
        frToolBar1->RefreshInstalledPrograms();
        *handled = true;
    }
}

void TfrmMain::HandleClipboardChange() {
    // Without an intake object, clipboard changes are ignored; the same holds for drops and the
    // command line below.
    if (m_intake) {
        m_intake->HandleClipboardChange();
    }
}

void TfrmMain::HandleDroppedFiles(const QStringList& paths) {
    if (m_intake) {
        m_intake->HandleDroppedFiles(paths);
    }
}

void TfrmMain::ProcessCommandLine() {
    if (m_intake) {
        // The first argument, the program's path, is skipped.
        m_intake->ProcessCommandLine(QCoreApplication::arguments().mid(1));
    }
}

// The callbacks capture this window, so the run must not outlive it; the destructor resets the run
// first.
TRunControls TfrmMain::RunControls() {
    TRunControls controls;
    controls.window = this;
    controls.lvFiles = lvFiles;
    controls.edOutputFolder = edOutputFolder;
    controls.acPaste = acPaste;
    controls.acPasteAndDownload = acPasteAndDownload;
    controls.Timer1 = Timer1;
    controls.tmBatch = tmBatch;
    controls.frmProcess = frmProcess;
    controls.video = &CHttpVideoDownload1;
    controls.converter = &converter;
    controls.listCoverBusy = &analysis->listCoverBusy;
    controls.streamVariant = [this] { return SelectedStreamVariant(cbPresets); };
    controls.audioFormat = [this] {
        // Clamped so an empty selection (-1) gives preset 0 and an index past the end gives the
        // last preset.
        const int position = std::clamp(cbPresets->currentIndex(), 0, PresetCount - 1);
        const TPreset& preset = Presets[static_cast<std::size_t>(position)];
        return TAudioFormat{preset.format, preset.bitRate, preset.sampleRate, preset.channels};
    };
    controls.presetExtension = [this] { return PresetExtension(); };
    controls.makeSafeFileName = [](const QString& text) { return MakeSafeFileName(text); };
    controls.outputPath = [this](const QString& folder, const TDownloadingInfo& record) {
        // A playlist title is passed only for records that came from a playlist.
        const std::optional<QString> playlistTitle =
            record.FromPlaylist ? std::optional<QString>(record.PlaylistTitle) : std::nullopt;
        return MakeJobOutputPath(*frmNameFormat, folder, record.PageTitle, playlistTitle, PresetExtension());
    };
    controls.shutdownChecked = [this] { return frmOptions->chYouTubeShutdown->isChecked(); };
    controls.saveMainSettings = [this] { SaveMainSettings(); };
    controls.libraryOptions = [this] {
        return TLibraryOptions{frmOptions->chSplitArtist->isChecked(),
                               frmOptions->chSkipConverted->isChecked(),
                               frmOptions->chEvenLoudness->isChecked()};
    };
    return controls;
}

void TfrmMain::btnConvertClick() {
    conversionRun->StartRun();
}

void TfrmMain::acTagsExecute() {
    // Pending events are handled first, so a row just clicked counts as selected.
    QCoreApplication::processEvents();
    const QList<QTreeWidgetItem*> selected = SelectedRows(lvFiles);
    // Nothing selected: the IDS_86 information is shown instead.
    if (selected.isEmpty()) {
        SharedTranslator().MessageDlg(SharedTranslator().LookupText(QStringLiteral("IDS_86")),
                                      TMsgDlgType::Information, mbOK);
        return;
    }
    // Only the first selected row is scrolled to and edited; a row without a record is skipped.
    lvFiles->scrollToItem(selected.first());
    if (TDownloadingInfo* record = JobRecord(selected.first())) {
        frmMP3Tags->EditTags(*record);
    }
}
