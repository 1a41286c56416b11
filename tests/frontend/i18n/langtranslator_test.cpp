// Translators on real windows: language switches, lookups, and the localized message dialog.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <QVBoxLayout>

#include <memory>

#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/i18n/messagedlg.h"
#include "tests/support/qttestmain.h"

namespace {

// The translation file written before each test. Each section is read by the translator of that
// name, and each entry is a table and key followed by indented texts numbered as in [Languages].
// Language 3 has almost no texts, so the fallbacks can be checked. The edAddress and btnCancel
// entries exist only to prove they are not applied. frmSample has its own IDS_1 and its own Yes
// caption for language 3.
const char TestFile[] = R"([Languages]
1 = English
2 = Deutsch
3 = Third

[dmCommonData]
dialogs Confirm
    2 = Bestätigung
dialogs Information
    2 = Information
dialogs Yes
    2 = &Ja
dialogs No
    2 = &Nein
dialogs OK
    2 = OK
dialogs Cancel
    2 = Abbrechen
strings IDS_5
    1 = Five
    2 = Fünf
strings IDS_6
    1 = Six only in English

[frmSample]
captions TfrmSample
    2 = Beispiel
captions btnOk
    2 = Übernehmen
captions chAll
    2 = Alle Videos
captions gbOptions
    2 = Optionen
captions acPaste
    2 = Einfügen
hints acPaste
    2 = Adressen einfügen
hints btnOk
    2 = Übernimmt die Auswahl
captions edAddress
    2 = must not replace the user's text
captions btnCancel
    2 = excluded, the code sets it
captions lvFiles.Columns[1]
    2 = Typ:
fonts TfrmSample
    2 = Serif
charsets TfrmSample
    2 = ANSI_CHARSET
strings IDS_1
    1 = Window one
    2 = Fenster eins
dialogs Yes
    3 = Own yes

[frmChild]
captions btnOk
    2 = Schließen
)";

// A dialog owned by TfrmSample with a button that has the same object name as the owner's btnOk.
// The tests use it to see whether the owner's translator reaches into it.
class TfrmChild final : public QDialog {
    Q_OBJECT

public:
    // No translator is made here, so the button keeps "Close" until a test attaches one that reads
    // the frmChild section.
    explicit TfrmChild(QWidget* owner) : QDialog(owner) {
        btnOk = new QPushButton(QStringLiteral("Close"), this);
        btnOk->setObjectName(QStringLiteral("btnOk"));
    }
    QPushButton* btnOk;
};

// The window being translated. It has one control of each kind the file names, with English design
// texts that must come back when language 1 is made active again.
class TfrmSample final : public QDialog {
    Q_OBJECT

public:
    // Every control gets an object name because the file's keys, such as btnOk or
    // lvFiles.Columns[1], are matched against these names. A control with no matching name keeps
    // its text.
    TfrmSample() {
        setWindowTitle(QStringLiteral("Sample"));
        auto* layout = new QVBoxLayout(this);
        btnOk = Add<QPushButton>(layout, "btnOk", QStringLiteral("OK"));
        btnOk->setToolTip(QStringLiteral("Takes the choice"));
        btnCancel = Add<QPushButton>(layout, "btnCancel", QStringLiteral("Cancel"));
        chAll = Add<QCheckBox>(layout, "chAll", QStringLiteral("All videos"));
        gbOptions = new QGroupBox(QStringLiteral("Options"), this);
        gbOptions->setObjectName(QStringLiteral("gbOptions"));
        layout->addWidget(gbOptions);
        lblStatus = Add<QLabel>(layout, "lblStatus", QStringLiteral("design"));
        edAddress = new QLineEdit(this);
        edAddress->setObjectName(QStringLiteral("edAddress"));
        layout->addWidget(edAddress);
        lvFiles = new QTreeWidget(this);
        lvFiles->setObjectName(QStringLiteral("lvFiles"));
        // Column 0 has no entry in the file, so after a switch it stays "Name:" while column 1
        // becomes "Typ:".
        lvFiles->setHeaderLabels({QStringLiteral("Name:"), QStringLiteral("Type:")});
        layout->addWidget(lvFiles);
        acPaste = new QAction(QStringLiteral("Paste"), this);
        acPaste->setObjectName(QStringLiteral("acPaste"));
        acPaste->setToolTip(QStringLiteral("Paste addresses"));
        // Adding the action to the window makes it reachable as acPaste, with both a caption and a
        // hint to translate.
        addAction(acPaste);
        child = new TfrmChild(this);

        // Made after every control, so the whole window exists when the translator attaches.
        siLang1 = new TLangTranslator(QStringLiteral("frmSample"), this);
        // Set before attaching, so the translation done on attach already skips btnCancel's
        // caption even though the file has a text for it.
        siLang1->ExcludeProperty(QStringLiteral("btnCancel"), TLangTable::Captions);
        // If a language other than 1 is active, attaching translates the window at once, as
        // windowCreatedAfterASwitchShowsTheNewLanguage shows. It also makes the window follow
        // later switches.
        siLang1->AttachToDispatcher(dmCommonData->siLangDispatcher1);
    }

    QPushButton* btnOk;
    QPushButton* btnCancel;
    QCheckBox* chAll;
    QGroupBox* gbOptions;
    QLabel* lblStatus;
    QLineEdit* edAddress;
    QTreeWidget* lvFiles;
    QAction* acPaste;
    TfrmChild* child;
    TLangTranslator* siLang1;

private:
    // Makes a control whose constructor takes (text, parent), names it and adds it to the layout.
    // It is used for QPushButton, QCheckBox and QLabel.
    template <typename T> T* Add(QVBoxLayout* layout, const char* name, const QString& text) {
        auto* control = new T(text, this);
        control->setObjectName(QString::fromLatin1(name));
        layout->addWidget(control);
        return control;
    }
};

/// Records what an answered dialog showed.
struct SeenDialog {
    QString title;
    QString text;
    // Starts as Information, so reading Confirmation proves the request carried the type.
    TMsgDlgType type = TMsgDlgType::Information;
    QStringList buttonCaptions;
    // Left empty when the dialog has no default button.
    QString defaultButton;
    // The thread the answerer ran on. The worker-thread test compares it with the test's own
    // thread.
    Qt::HANDLE thread = nullptr;
};

// The captions are sorted so that comparisons do not depend on where QMessageBox places each
// button.
QStringList ButtonCaptions(QMessageBox* dialog) {
    QStringList captions;
    for (QAbstractButton* button : dialog->buttons()) {
        captions << button->text();
    }
    captions.sort();
    return captions;
}

} // namespace

// Each test starts with a new common data object and a freshly written file. A language made
// active in one test therefore never carries over to the next.
class LangTranslatorTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and before every data row. The tests rely on
    // starting with only the built-in language until they load the file.
    void init() {
        QVERIFY(m_dir.isValid());
        m_data = std::make_unique<TdmCommonData>();
        m_file = m_dir.filePath(QStringLiteral("Translate.sib"));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile is not closed here. Its destructor closes it when init returns, before any
        // test reads the file.
        file.write(TestFile);
    }

    // Clearing the answerer means a later test that sets none gets a real modal dialog. Resetting
    // m_data drops the loaded languages.
    void cleanup() {
        SetMessageDlgAnswerer({});
        m_data.reset();
    }

    // With no file loaded there is one built-in language, named "Language N1". The shared
    // translator answers from built-in English texts, and IDS_5 has none of these, so it gives an
    // empty string.
    void withoutFileOnlyTheBuiltInLanguageExists() {
        TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
        QCOMPARE(dispatcher.LanguageCount(), 1);
        QCOMPARE(dispatcher.LanguageName(1), QStringLiteral("Language N1"));
        QCOMPARE(dispatcher.ActiveLanguage(), 1);
        TLangTranslator& shared = dmCommonData->siLang_dmCommonData;
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_1")),
                 QStringLiteral("We recommend to try another program."));
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_5")), QString());
        QCOMPARE(shared.DialogCaption(QStringLiteral("No To All")), QStringLiteral("N&o to All"));

        // A missing file makes the load fail and puts the path into LoadProblems. The built-in
        // language and its texts stay as they were.
        dispatcher.SetFileName(m_dir.filePath(QStringLiteral("absent.sib")));
        QVERIFY(!dispatcher.LoadAllFromFile());
        QVERIFY(dispatcher.LoadProblems().join(u'\n').contains(QStringLiteral("absent.sib")));
        QCOMPARE(dispatcher.LanguageNames(), QStringList{QStringLiteral("Language N1")});
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_1")),
                 QStringLiteral("We recommend to try another program."));
    }

    // Language names are taken from [Languages] in number order. Loading keeps language 1 active,
    // and IDS_5 now comes from the file.
    void loadingTheFileGivesItsLanguages() {
        TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
        dispatcher.SetFileName(m_file);
        QVERIFY2(dispatcher.LoadAllFromFile(), qPrintable(dispatcher.LoadProblems().join(u'\n')));
        QCOMPARE(
            dispatcher.LanguageNames(),
            (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Third")}));
        QCOMPARE(dispatcher.ActiveLanguage(), 1);
        QCOMPARE(dmCommonData->siLang_dmCommonData.LookupText(QStringLiteral("IDS_5")),
                 QStringLiteral("Five"));
    }

    // Rows just outside the valid range 1..3: 0 and -1 below it, 4 just above it, and 100 far
    // above it.
    void languageOutsideTheFileLeavesTheFirstActive_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the end") << 4;
        QTest::newRow("far past the end") << 100;
    }

    // A rejected number must change nothing. No ChangeLanguage is emitted, the window keeps its
    // design text, and lookups stay English.
    void languageOutsideTheFileLeavesTheFirstActive() {
        QFETCH(int, stored);
        TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
        dispatcher.SetFileName(m_file);
        dispatcher.LoadAllFromFile();
        TfrmSample window;
        // The spy is made after the window's translator exists, so any translation that the failed
        // switch caused would be counted.
        QSignalSpy changed(window.siLang1, &TLangTranslator::ChangeLanguage);
        QVERIFY(!dispatcher.SetActiveLanguage(stored));
        QCOMPARE(dispatcher.ActiveLanguage(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(window.btnOk->text(), QStringLiteral("OK"));
        QCOMPARE(dmCommonData->siLang_dmCommonData.LookupText(QStringLiteral("IDS_5")),
                 QStringLiteral("Five"));
    }

    // Columns: whether the file exists, the stored language, and the expected active language and
    // language count. With no file the count is 1, so a stored 2 falls back to 1. With the file, 3
    // is the last valid number and becomes active, while 4, 0 and -7 fall back to 1.
    void startUpLoadingActivatesTheStoredLanguageOnlyInRange_data() {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("languages");
        QTest::newRow("no file, stored 2") << false << 2 << 1 << 1;
        QTest::newRow("file, stored 3") << true << 3 << 3 << 3;
        QTest::newRow("file, stored 4 is past the end") << true << 4 << 1 << 3;
        QTest::newRow("file, stored 0") << true << 0 << 1 << 3;
        QTest::newRow("file, stored -7") << true << -7 << 1 << 3;
    }

    // The test expects LoadTranslationFile to return true even when the file is missing. The
    // dispatcher then keeps its single built-in language and built-in dialog captions.
    void startUpLoadingActivatesTheStoredLanguageOnlyInRange() {
        QFETCH(bool, withFile);
        QFETCH(int, stored);
        QFETCH(int, active);
        QFETCH(int, languages);
        TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
        // The path points into a directory that is never created, so the file cannot exist.
        const QString path = withFile ? m_file : m_dir.filePath(QStringLiteral("none/Translate.sib"));
        QVERIFY(LoadTranslationFile(dispatcher, path, stored));
        QCOMPARE(dispatcher.ActiveLanguage(), active);
        QCOMPARE(dispatcher.LanguageCount(), languages);
        if (!withFile) {
            QCOMPARE(dispatcher.LanguageName(1), QStringLiteral("Language N1"));
            QCOMPARE(dmCommonData->siLang_dmCommonData.DialogCaption(QStringLiteral("Yes")),
                     QStringLiteral("&Yes"));
        }
    }

    // Switches to 2 and back to 1. Each translated property takes the German text, and going back
    // restores the design texts, including the font family and a "charset" property on the window.
    void switchReplacesTheWindowsTexts() {
        LoadTestFile();
        TfrmSample window;
        window.edAddress->setText(QStringLiteral("proxy.example"));
        // This is changed after the translator attached. The file has no lblStatus entry, so
        // switching back to 1 must not put the earlier "design" text back.
        window.lblStatus->setText(QStringLiteral("set by the code"));
        // Taken before the switch. Serif applies only to language 2, and language 1 must bring
        // this family back.
        const QString designFont = window.font().family();

        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(window.windowTitle(), QStringLiteral("Beispiel"));
        QCOMPARE(window.btnOk->text(), QString::fromUtf8("Übernehmen"));
        QCOMPARE(window.btnOk->toolTip(), QString::fromUtf8("Übernimmt die Auswahl"));
        QCOMPARE(window.chAll->text(), QStringLiteral("Alle Videos"));
        QCOMPARE(window.gbOptions->title(), QStringLiteral("Optionen"));
        QCOMPARE(window.acPaste->text(), QString::fromUtf8("Einfügen"));
        QCOMPARE(window.acPaste->toolTip(), QString::fromUtf8("Adressen einfügen"));
        QCOMPARE(window.lvFiles->headerItem()->text(0), QStringLiteral("Name:"));
        QCOMPARE(window.lvFiles->headerItem()->text(1), QStringLiteral("Typ:"));
        QCOMPARE(window.font().family(), QStringLiteral("Serif"));
        // The charsets entry appears as a dynamic "charset" property on the window. Going back to
        // 1 sets it to DEFAULT_CHARSET instead of clearing it.
        QCOMPARE(window.property("charset").toString(), QStringLiteral("ANSI_CHARSET"));
        // Left alone: the user's data, a text only the code sets, an excluded property,
        // and the controls of a window that is not this translator's.
        QCOMPARE(window.edAddress->text(), QStringLiteral("proxy.example"));
        QCOMPARE(window.lblStatus->text(), QStringLiteral("set by the code"));
        QCOMPARE(window.btnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(window.child->btnOk->text(), QStringLiteral("Close"));

        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(1));
        QCOMPARE(window.windowTitle(), QStringLiteral("Sample"));
        QCOMPARE(window.btnOk->text(), QStringLiteral("OK"));
        QCOMPARE(window.btnOk->toolTip(), QStringLiteral("Takes the choice"));
        QCOMPARE(window.acPaste->toolTip(), QStringLiteral("Paste addresses"));
        QCOMPARE(window.lvFiles->headerItem()->text(1), QStringLiteral("Type:"));
        QCOMPARE(window.font().family(), designFont);
        QCOMPARE(window.property("charset").toString(), QStringLiteral("DEFAULT_CHARSET"));
        QCOMPARE(window.lblStatus->text(), QStringLiteral("set by the code"));
    }

    // Each translator's ChangeLanguage records both windows' OK captions and a lookup. If both
    // records show German for both windows, every window was translated before any ChangeLanguage
    // was emitted. The dispatcher's LanguageChanged fires once, with the new number 2.
    void languageChangedIsRaisedAfterEveryWindowShowsTheNewTexts() {
        LoadTestFile();
        TfrmSample first;
        TfrmSample second;
        QStringList seen;
        // Captures by reference and runs once for each translator, so two equal entries are
        // expected.
        auto record = [&] {
            seen << first.btnOk->text() + u'|' + second.btnOk->text() + u'|' +
                        first.siLang1->LookupText(QStringLiteral("IDS_1"));
        };
        connect(first.siLang1, &TLangTranslator::ChangeLanguage, this, record);
        connect(second.siLang1, &TLangTranslator::ChangeLanguage, this, record);
        QSignalSpy dispatched(&dmCommonData->siLangDispatcher1, &TLangDispatcher::LanguageChanged);

        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        const QString german = QString::fromUtf8("Übernehmen|Übernehmen|Fenster eins");
        QCOMPARE(seen, (QStringList{german, german}));
        QCOMPARE(dispatched.count(), 1);
        QCOMPARE(dispatched.at(0).at(0).toInt(), 2);
    }

    // A window made after the switch is translated when its translator attaches.
    void windowCreatedAfterASwitchShowsTheNewLanguage() {
        LoadTestFile();
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        TfrmSample window;
        QCOMPARE(window.btnOk->text(), QString::fromUtf8("Übernehmen"));
        // Attached after the window's own translator. It reads the frmChild section, so the
        // child's button becomes "Schließen".
        TLangTranslator childTranslator(QStringLiteral("frmChild"), window.child);
        childTranslator.AttachToDispatcher(dmCommonData->siLangDispatcher1);
        QCOMPARE(window.child->btnOk->text(), QString::fromUtf8("Schließen"));
        // The owner's translator never reaches into a window with its own translator.
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(1));
        // Both buttons return to English. The child's "Close" comes back through its own
        // translator, not the owner's.
        QCOMPARE(window.child->btnOk->text(), QStringLiteral("Close"));
        QCOMPARE(window.btnOk->text(), QStringLiteral("OK"));
    }

    // Lookup order: the active language, then language 1 from the file, then the built-in English
    // text, then an empty string. IDS_6 has only English. IDS_1 has no dmCommonData entry, so the
    // built-in text answers. IDS_404 has no text anywhere.
    void lookupFallsBackToEnglishThenToNothing() {
        LoadTestFile();
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        TLangTranslator& shared = dmCommonData->siLang_dmCommonData;
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_5")), QString::fromUtf8("Fünf"));
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_6")), QStringLiteral("Six only in English"));
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_1")),
                 QStringLiteral("We recommend to try another program."));
        QCOMPARE(shared.LookupText(QStringLiteral("IDS_404")), QString());
        // Keys are local to their table: the window's IDS_1 is another text.
        TfrmSample window;
        QCOMPARE(window.siLang1->LookupText(QStringLiteral("IDS_1")), QStringLiteral("Fenster eins"));
        // IDS_5 exists only in the dmCommonData table, so the window's translator returns empty
        // instead of searching the shared table.
        QCOMPARE(window.siLang1->LookupText(QStringLiteral("IDS_5")), QString());
    }

    // Language 3 is made active, then a file with only two languages is loaded. The test expects
    // language 1 to be active afterwards.
    void loadingAShorterFileMakesTheFirstLanguageActive() {
        LoadTestFile();
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(3));
        const QString shorter = m_dir.filePath(QStringLiteral("short.sib"));
        QFile file(shorter);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only two languages and no sections.
        file.write("[Languages]\n1 = English\n2 = Deutsch\n");
        file.close();
        dmCommonData->siLangDispatcher1.SetFileName(shorter);
        QVERIFY(dmCommonData->siLangDispatcher1.LoadAllFromFile());
        QCOMPARE(dmCommonData->siLangDispatcher1.ActiveLanguage(), 1);
    }

    // Columns: the language number, the expected title and the expected button captions, which are
    // sorted before comparing. Language 3 has no dialogs entries, and English has none for
    // Confirm, Yes, No or Cancel, so the built-in English captions appear for both.
    void messageDialogUsesTheCaptionsOfTheActiveLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("English") << 1 << QStringLiteral("Confirm")
                                 << QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"),
                                                QStringLiteral("Cancel")};
        QTest::newRow("German") << 2 << QString::fromUtf8("Bestätigung")
                                << QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"),
                                               QStringLiteral("Abbrechen")};
        QTest::newRow("no captions in the file")
            << 3 << QStringLiteral("Confirm")
            << QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")};
    }

    // The answerer replaces the modal run. It records what the dialog showed and returns mrYes,
    // which MessageDlg passes back.
    void messageDialogUsesTheCaptionsOfTheActiveLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        LoadTestFile();
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(language));
        SeenDialog seen;
        SetMessageDlgAnswerer(Recorder(seen, mrYes));
        const TModalResult result = dmCommonData->siLang_dmCommonData.MessageDlg(
            QStringLiteral("Question?"), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel);
        QCOMPARE(result, mrYes);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, QStringLiteral("Question?"));
        QCOMPARE(seen.type, TMsgDlgType::Confirmation);
        buttons.sort();
        QCOMPARE(seen.buttonCaptions, buttons);
    }

    // With language 3 active, frmSample's own "dialogs Yes" entry wins over the shared caption,
    // while No still comes from the built-in "&No". Sorted, "&No" comes before "Own yes" because
    // '&' sorts before 'O'.
    void aWindowsOwnDialogCaptionsComeBeforeTheSharedOnes() {
        LoadTestFile();
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(3));
        TfrmSample window;
        SeenDialog seen;
        SetMessageDlgAnswerer(Recorder(seen, mrYes));
        window.siLang1->MessageDlg(QStringLiteral("?"), TMsgDlgType::Confirmation, mbYes | mbNo);
        QCOMPARE(seen.buttonCaptions, (QStringList{QStringLiteral("&No"), QStringLiteral("Own yes")}));
    }

    // Columns: the buttons offered, the answerer's result, the result MessageDlg must return, and
    // the default button's caption. mrNone means the dialog was closed. It maps to Cancel if
    // offered, otherwise No, otherwise OK. An answer naming a button that was not offered counts
    // as closing, so mbOK|mbCancel with mrYes gives mrCancel.
    void dialogResultsFollowTheButtonsOffered_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("defaultButton");
        const int yesNoCancel = mbYes | mbNo | mbCancel;
        QTest::newRow("Yes pressed") << yesNoCancel << int(mrYes) << int(mrYes) << QStringLiteral("&Yes");
        QTest::newRow("closed with Cancel offered")
            << yesNoCancel << int(mrNone) << int(mrCancel) << QStringLiteral("&Yes");
        QTest::newRow("closed, Yes and No only")
            << int(mbYes | mbNo) << int(mrNone) << int(mrNo) << QStringLiteral("&Yes");
        QTest::newRow("closed, OK only") << int(mbOK) << int(mrNone) << int(mrOk) << QStringLiteral("OK");
        QTest::newRow("a button not offered counts as closing")
            << int(mbOK | mbCancel) << int(mrYes) << int(mrCancel) << QStringLiteral("OK");
        QTest::newRow("Retry of Abort Retry Ignore")
            << int(mbAbort | mbRetry | mbIgnore) << int(mrRetry) << int(mrRetry) << QStringLiteral("&Abort");
    }

    // The ints are turned back with TMsgDlgButtons::fromInt and static_cast. No file is loaded
    // here, so the captions are the built-in English ones.
    void dialogResultsFollowTheButtonsOffered() {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        QFETCH(int, expected);
        QFETCH(QString, defaultButton);
        SeenDialog seen;
        SetMessageDlgAnswerer(Recorder(seen, static_cast<TModalResult>(answer)));
        const TModalResult result = dmCommonData->siLang_dmCommonData.MessageDlg(
            QStringLiteral("text"), TMsgDlgType::Information, TMsgDlgButtons::fromInt(buttons));
        QCOMPARE(int(result), expected);
        QCOMPARE(seen.defaultButton, defaultButton);
    }

    // No answerer is set, so the dialog really runs modally and is answered the way a person would
    // answer it.
    void aPersonsClickAndEscapeGiveTheirResults() {
        // No answerer: the dialog really runs modally and is answered like a person would.
        QTimer::singleShot(0, this, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The test finds the button by its object name btnNo and expects mrNo back.
            box->findChild<QPushButton*>(QStringLiteral("btnNo"))->click();
        });
        QCOMPARE(dmCommonData->siLang_dmCommonData.MessageDlg(
                     QStringLiteral("Go on?"), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel),
                 mrNo);
        QTimer::singleShot(0, this, [] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            // Cancel is offered, so pressing Escape must give mrCancel.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(dmCommonData->siLang_dmCommonData.MessageDlg(
                     QStringLiteral("Go on?"), TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel),
                 mrCancel);
    }

    // The recorder stores the thread the answerer ran on. Matching the test's thread shows the
    // worker's request was served on the GUI thread and its answer was handed back to the worker.
    void aDialogAskedFromAWorkerThreadIsShownOnTheGuiThread() {
        SeenDialog seen;
        SetMessageDlgAnswerer(Recorder(seen, mrOk));
        TModalResult result = mrNone;
        // result is captured by reference and written by the worker. It is read only after the
        // worker has finished.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            result = dmCommonData->siLang_dmCommonData.MessageDlg(QStringLiteral("from the worker"),
                                                                  TMsgDlgType::Information, mbOK);
        }));
        worker->start();
        // QTRY_VERIFY processes events while it polls, which lets this thread run the dialog the
        // worker asked for.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(result, mrOk);
        QCOMPARE(seen.thread, QThread::currentThreadId());
        QCOMPARE(seen.text, QStringLiteral("from the worker"));
    }

    // Builds the German confirmation with CreateMessageDlg, using the shared translator's
    // DialogCaption for its captions. It shows the box and saves an image into
    // SONVALE_SCREENSHOT_DIR.
    void screenshotOfTheGermanConfirmation() {
        LoadTestFile();
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        std::unique_ptr<QMessageBox> box(CreateMessageDlg(
            QStringLiteral("https://www.youtube.com/watch?v=abc\n\nMöchten Sie eine Seite mit möglichen "
                           "Lösungen öffnen?"),
            TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel,
            [](const QString& name) { return dmCommonData->siLang_dmCommonData.DialogCaption(name); }));
        box->show();
        // The image is taken only after the window is exposed, so the grab has something drawn to
        // capture.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QPixmap shot = box->grab();
        QVERIFY(!shot.isNull());
        // mkpath creates the directory if it is missing and succeeds if it already exists.
        QVERIFY(QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR)));
        QVERIFY(shot.save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/messagedlg-de.png")));
        QCOMPARE(box->windowTitle(), QString::fromUtf8("Bestätigung"));
    }

private:
    // Used by most tests. A failed load fails the test, with the LoadProblems lines as the
    // message.
    void LoadTestFile() {
        dmCommonData->siLangDispatcher1.SetFileName(m_file);
        QVERIFY2(dmCommonData->siLangDispatcher1.LoadAllFromFile(),
                 qPrintable(dmCommonData->siLangDispatcher1.LoadProblems().join(u'\n')));
    }

    // Returns an answerer that copies the request into seen and replies with answer. seen is held
    // by reference. cleanup clears the answerer, so it is not called after that test's local
    // SeenDialog is gone.
    static TMessageDlgAnswerer Recorder(SeenDialog& seen, TModalResult answer) {
        return [&seen, answer](const TMessageDlgRequest& request) {
            seen.title = request.title;
            seen.text = request.text;
            seen.type = request.type;
            seen.buttonCaptions = ButtonCaptions(request.dialog);
            seen.defaultButton =
                request.dialog->defaultButton() ? request.dialog->defaultButton()->text() : QString();
            seen.thread = QThread::currentThreadId();
            return answer;
        };
    }

    // Lives as long as the test object, so every test shares it. init rewrites Translate.sib each
    // time.
    QTemporaryDir m_dir;
    QString m_file;
    // Owns the common data for a single test or row.
    std::unique_ptr<TdmCommonData> m_data;
};

VARNELO_QT_TEST(LangTranslatorTest)
#include "langtranslator_test.moc"
