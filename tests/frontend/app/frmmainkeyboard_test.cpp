// The main window for keyboard and screen-reader users: Tab walks it in reading order, every
// control in that walk has an accessible name, the job list and its rows say what they hold,
// and the list's actions open from the keyboard.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

#include "frontend/app/frmmain.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/i18n/messagedlg.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/update/updatecheck.h"
#include "platform/registry/registry.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Opens TfrmMain with a temporary home, registry and translation file, then checks it the way
// keyboard and screen-reader users meet it. Tab walks are recorded by object name, from the job
// list round to it again, and compared with the expected order both forwards and with Shift.
// Accessible names, descriptions and label relations are read through QAccessible, also after a
// language switch; AccessibleText gives an empty string when an object has no accessible
// interface. The list's menu is opened with the menu key and with Shift+F10. init builds
// everything each test needs and cleanup takes it down in reverse order, starting with the window.
QString AccessibleText(QObject* object, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(kind) : QString();
}

} // namespace

/// Stands in for the browser: records the pages the desktop was asked to open.
class TOpenedPages final : public QObject {
    Q_OBJECT

public:
    // Holds every URL passed to Open, in order. setUrlHandler calls the slot by its name "Open",
    // so renaming the slot breaks the handler.
    QList<QUrl> opened;

public Q_SLOTS:
    void Open(const QUrl& url) { opened << url; }
};

class FrmMainKeyboardTest final : public QObject {
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::optional<ScopedEnvironment> m_proxyVariable;
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_commonData;
    // Created last in init and destroyed first in cleanup, before the data and registry it uses.
    std::unique_ptr<TfrmMain> m_window;

    // The names Tab visits from the job list until it comes back to it.
    QStringList TabWalk(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QStringList visited;
        m_window->lvFiles->setFocus();
        // Wrapped in a void lambda because the QTRY macros return from the function they are in on
        // failure, and TabWalk returns a list.
        [&] { QTRY_COMPARE(QApplication::focusWidget(), m_window->lvFiles); }();
        // Records each name before pressing Tab, so the list's own name comes first. The cap of 40
        // steps ends a walk that never returns to the list.
        for (int step = 0; step < 40; ++step) {
            visited.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            // Stops once Tab brings the focus back to the list, so the list appears only once, at
            // the start.
            if (QApplication::focusWidget() == m_window->lvFiles) {
                break;
            }
        }
        return visited;
    }

    // The buttons that end every walk, in their Tab order after Convert.
    static QStringList MakersBar() {
        return {QStringLiteral("btnHome"),       QStringLiteral("btnForum"),    QStringLiteral("btnNews"),
                QStringLiteral("btnNewsletter"), QStringLiteral("btnPartners"), QStringLiteral("btnHelp"),
                QStringLiteral("btnSupport"),    QStringLiteral("btnPrograms")};
    }

private Q_SLOTS:
    void init() {
        m_home.emplace();
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home->path()).constData());
        m_proxyVariable.emplace("http_proxy", "http://127.0.0.1:1"); // the update check stays here
        m_registry.emplace();
        QCOMPARE(CallRegistrationEntry(VARNELO_VIDRAKE_LIBRARY, true), S_OK);
        QCOMPARE(CallRegistrationEntry(VARNELO_KALVEX_LIBRARY, true), S_OK);
        m_commonData = std::make_unique<TdmCommonData>();
        // Loads the file as language 1, whose English texts the checks below expect.
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
        // Answers every message dialog with OK at once, so no dialog waits for a user during a
        // test.
        SetMessageDlgAnswerer([](const TMessageDlgRequest&) { return mrOk; });
        m_window = std::make_unique<TfrmMain>();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The start-up timer has finished, so its step cannot move the focus while a test runs.
        QTRY_VERIFY(!m_window->tmShow->isActive());
    }

    void cleanup() {
        m_window.reset();
        StopUpdateChecks();
        SetMessageDlgAnswerer({});
        m_commonData.reset();
        // The registry connection is closed before the temporary registry is removed.
        RegistryCloseConnection();
        m_registry.reset();
        m_proxyVariable.reset();
        m_homeVariable.reset();
        m_home.reset();
    }

    void theFocusStartsInTheJobListAndEnterOpensNoPage() {
        // Nothing has moved the focus yet: the shown window gives it to the job list.
        QCOMPARE(QApplication::focusWidget(), m_window->lvFiles);
        TOpenedPages pages;
        // Sends any http page the desktop is asked to open to pages instead of a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &pages, "Open");
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            // The keys go to the window handle and so reach whichever widget has the focus, here
            // the job list.
            QTest::keyClick(m_window->windowHandle(), key);
        }
        // The handler is removed before pages goes out of scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QVERIFY(pages.opened.isEmpty());
        QCOMPARE(QApplication::focusWidget(), m_window->lvFiles);
    }

    void tabWalksTheWindowInReadingOrderSkippingWhatCannotBeUsed() {
        // An empty list: the buttons that act on jobs are disabled, Cancel is hidden.
        QStringList expected = {QStringLiteral("lvFiles"),        QStringLiteral("btnPaste"),
                                QStringLiteral("edOutputFolder"), QStringLiteral("btnOutput"),
                                QStringLiteral("btnNameFormat"),  QStringLiteral("cbPresets"),
                                QStringLiteral("btnOptions"),     QStringLiteral("btnConvert")};
        expected += MakersBar();
        QCOMPARE(TabWalk(), expected);

        // Enabling these actions makes their buttons usable, and the walk must now include them.
        m_window->acRemove->setEnabled(true);
        m_window->acTags->setEnabled(true);
        m_window->acEditPlaylist->setEnabled(true);
        // Each name is inserted at index 2, so the last one inserted ends up first: btnPaste,
        // Button1, btnTags, Button2, edOutputFolder.
        for (const char* name : {"Button2", "btnTags", "Button1"}) {
            expected.insert(2, QString::fromLatin1(name));
        }
        QCOMPARE(TabWalk(), expected);

        // Shift+Tab goes the same way back.
        QStringList backwards = expected.mid(1);
        std::reverse(backwards.begin(), backwards.end());
        backwards.prepend(expected.first());
        QCOMPARE(TabWalk(Qt::ShiftModifier), backwards);
    }

    void everyControlOnTheWayHasAnAccessibleName() {
        m_window->acRemove->setEnabled(true);
        m_window->acTags->setEnabled(true);
        m_window->acEditPlaylist->setEnabled(true);
        for (const QString& name : TabWalk()) {
            // Looks up the control by the object name TabWalk recorded; a missing control fails
            // with that name.
            QWidget* control = m_window->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY2(!AccessibleText(control, QAccessible::Name).trimmed().isEmpty(), qPrintable(name));
        }
        // The folder field and the list are named by their headings; the hint describes the list.
        QCOMPARE(AccessibleText(m_window->edOutputFolder, QAccessible::Name),
                 QStringLiteral("Output folder"));
        // A combo box is named by its entry and labelled by its buddy label.
        QAccessibleInterface* presets = QAccessible::queryAccessibleInterface(m_window->cbPresets);
        // The label relation must link the combo box to lblPresets, its buddy label.
        const auto labels = presets->relations(QAccessible::Label);
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const auto& relation) {
            return relation.first->object() == m_window->lblPresets;
        }));
        QCOMPARE(AccessibleText(m_window->lvFiles, QAccessible::Name), QStringLiteral("Input URLs"));
        QCOMPARE(AccessibleText(m_window->lvFiles, QAccessible::Description), m_window->lblHelp->text());
        QCOMPARE(AccessibleText(m_window->btnOutput, QAccessible::Description),
                 m_window->lblOutputFolder->text());
    }

    void accessibleNamesFollowTheLanguage() {
        const QString english = AccessibleText(m_window->lvFiles, QAccessible::Name);
        m_commonData->siLangDispatcher1.SetActiveLanguage(2);
        const QString german = AccessibleText(m_window->lvFiles, QAccessible::Name);
        QVERIFY(!german.isEmpty());
        QVERIFY2(german != english, qPrintable(german));
        // The name is the start of the heading's text, so both come from the same translated
        // caption.
        QVERIFY(m_window->lblInput->text().startsWith(german));
        QCOMPARE(AccessibleText(m_window->lvFiles, QAccessible::Description), m_window->lblHelp->text());
    }

    void aJobRowReadsAsTheWholeRow() {
        TDownloadingInfo record;
        record.PageTitle = QStringLiteral("Plain Song");
        record.Duration = 247;
        // A placeholder row reads as its progress until a job is shown in it.
        QTreeWidgetItem* row = AppendPlaceholderRow(m_window->lvFiles);
        QCOMPARE(row->data(jcName, Qt::AccessibleTextRole).toString(), QStringLiteral("0 %"));
        ShowVideoJob(row, record);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_window->lvFiles);
        QVERIFY(list && list->tableInterface());
        QAccessibleInterface* cell = list->tableInterface()->cellAt(0, jcName);
        QVERIFY(cell);
        // The name cell reads the title, type and duration joined by ", ".
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Plain Song, ") + row->text(jcType) +
                                                    QStringLiteral(", ") + row->text(jcDuration));
        // 247 seconds are 4 minutes and 7 seconds.
        QCOMPARE(row->text(jcDuration), QStringLiteral("00:04:07"));
    }

    void theListsMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Key and modifiers are stored as int columns and cast back after QFETCH.
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void theListsMenuOpensFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        m_window->lvFiles->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), m_window->lvFiles);
        QTest::keyClick(m_window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(m_window->pmFiles->isVisible());
        // Every action of the list is in it, also those without a button.
        for (QAction* action : {m_window->acPasteAndDownload, m_window->acCopyURL, m_window->acOpenURL,
                                m_window->acRemoveAll, m_window->acSaveList, m_window->acLoadList}) {
            QVERIFY2(m_window->pmFiles->actions().contains(action), qPrintable(action->objectName()));
        }
        // Esc closes the menu, so the next data row starts with no popup open.
        QTest::keyClick(m_window->pmFiles, Qt::Key_Escape);
        QTRY_VERIFY(!m_window->pmFiles->isVisible());
    }
};

VARNELO_QT_TEST(FrmMainKeyboardTest)
#include "frmmainkeyboard_test.moc"
