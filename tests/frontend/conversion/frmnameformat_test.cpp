// The output-name dialog: set-up from the store, the preview, OK, Cancel, Escape and the close
// box, a stored separator outside the list, and the language change.
#include "frontend/conversion/frmnameformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include "frontend/i18n/commondata.h"
#include "frontend/settings/regedit.h"
#include "platform/registry/registry.h"
#include "tests/support/qttestmain.h"
#include "tests/support/temporaryregistry.h"

namespace {

// The dialog is initialised with this key and Store() reads the same key under HKEY_CURRENT_USER,
// so the tests see what the dialog wrote.
const QString ProductKey = QStringLiteral("SOFTWARE\\Varnelo\\Sonvale");

} // namespace

class FrmNameFormatTest final : public QObject {
    Q_OBJECT

private:
    // The optional lets init make a new temporary registry for each test and cleanup drop it.
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_commonData;

    TRegedit Store() const { return TRegedit(ProductKey, HKEY_CURRENT_USER); }

    // InitNameFormat reads the store, so a dialog made after values are written shows those
    // values.
    std::unique_ptr<TfrmNameFormat> MakeDialog() {
        auto dialog = std::make_unique<TfrmNameFormat>(nullptr);
        dialog->InitNameFormat(ProductKey);
        return dialog;
    }

    /// Opens the dialog, lets edit change it while it is open, then closes it with close.
    int ShowAndClose(TfrmNameFormat& dialog, const QString& extension, const std::function<void()>& edit,
                     const std::function<void()>& close) {
        // The callback runs once ShowNameFormat's modal loop is running. Editing and closing
        // happen in the same callback, and the return value is what ShowNameFormat returns.
        QTimer::singleShot(0, this, [&] {
            edit();
            close();
        });
        return dialog.ShowNameFormat(extension);
    }

private Q_SLOTS:
    void init() {
        m_registry.emplace();
        m_commonData = std::make_unique<TdmCommonData>();
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
    }
    void cleanup() {
        m_commonData.reset();
        // The registry connection is closed before the temporary registry it points to is removed.
        RegistryCloseConnection();
        m_registry.reset();
    }

    void emptyStoreGivesTheDefaults() {
        auto dialog = MakeDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Custom output name"));
        QCOMPARE(dialog->edPrefix->text(), QString());
        QVERIFY(dialog->chTitle->isChecked());
        QVERIFY(dialog->chName->isChecked());
        QVERIFY(dialog->chName->isHidden());
        QVERIFY(!dialog->chDate->isChecked());
        QCOMPARE(dialog->edPostfix->text(), QString());
        // Item 0 is the underscore. The name checkbox is checked but hidden.
        QCOMPARE(dialog->cbSeparatingChar->currentIndex(), 0);
        QStringList items;
        for (int i = 0; i < dialog->cbSeparatingChar->count(); ++i) {
            items << dialog->cbSeparatingChar->itemText(i);
        }
        QCOMPARE(items, (QStringList{"_ (underscore)", ". (dot)", ", (comma)", "- (hyphen)", "  (space)"}));
        QCOMPARE(dialog->btnOk->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->btnCancel->text(), QStringLiteral("Cancel"));
        // With no prefix, no postfix and only the title, no separator is added, so the result is
        // "Song" alone.
        QCOMPARE(dialog->BuildOutputName(QStringLiteral("Song"), false), QStringLiteral("Song"));
    }

    // Each step is traced. The preview starts as the placeholder title plus the extension given to
    // ShowNameFormat. Prefix "My" is joined with "_", and item 3 turns that into "-". The postfix
    // is joined with the same separator. Unchecking the title drops it along with one separator,
    // leaving "My-Live.mp3".
    void previewFollowsEveryControl() {
        auto dialog = MakeDialog();
        QStringList previews;
        ShowAndClose(
            *dialog, QStringLiteral(".mp3"),
            [&] {
                previews << dialog->lblName->text();
                dialog->edPrefix->setText(QStringLiteral("My"));
                previews << dialog->lblName->text();
                dialog->cbSeparatingChar->setCurrentIndex(3);
                previews << dialog->lblName->text();
                dialog->edPostfix->setText(QStringLiteral("Live"));
                previews << dialog->lblName->text();
                dialog->chTitle->click();
                previews << dialog->lblName->text();
                // The tooltip carries the same text as the label.
                QCOMPARE(dialog->lblName->toolTip(), dialog->lblName->text());
            },
            [&] { dialog->btnCancel->click(); });
        QCOMPARE(previews, (QStringList{"Video title.mp3", "My_Video title.mp3", "My-Video title.mp3",
                                        "My-Video title-Live.mp3", "My-Live.mp3"}));
    }

    void dateUsesTheSystemShortFormat() {
        auto dialog = MakeDialog();
        dialog->chTitle->setChecked(false);
        dialog->chDate->setChecked(true);
        // With only the date checked, the name is the system's short date and nothing from "Song".
        QCOMPARE(dialog->BuildOutputName(QStringLiteral("Song"), false),
                 QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    }

    void okStoresTheControls() {
        auto dialog = MakeDialog();
        const int result = ShowAndClose(
            *dialog, QStringLiteral(".wav"),
            [&] {
                dialog->edPrefix->setText(QStringLiteral("My"));
                dialog->chDate->click();
                dialog->edPostfix->setText(QStringLiteral("Live"));
                dialog->cbSeparatingChar->setCurrentIndex(4);
            },
            [&] { dialog->btnOk->click(); });
        QCOMPARE(result, int(QDialog::Accepted));
        TRegedit store = Store();
        // Each key is read with a default unlike the expected value, so a key that was never
        // written fails the check.
        QCOMPARE(store.ReadString(QStringLiteral("Prefix"), QString()), QStringLiteral("My"));
        QCOMPARE(store.ReadBool(QStringLiteral("YouTubeChecked"), false), true);
        QCOMPARE(store.ReadBool(QStringLiteral("OriginalChecked"), false), true);
        QCOMPARE(store.ReadBool(QStringLiteral("DateChecked"), false), true);
        QCOMPARE(store.ReadString(QStringLiteral("Postfix"), QString()), QStringLiteral("Live"));
        QCOMPARE(store.ReadInteger(QStringLiteral("SeparatingChar"), -9), 4);
        // A dialog made later (the next start) shows what was stored.
        auto next = MakeDialog();
        // A new dialog reads the store again, so it shows the values the first one saved.
        QCOMPARE(next->edPrefix->text(), QStringLiteral("My"));
        QCOMPARE(next->cbSeparatingChar->currentIndex(), 4);
    }

    void everyOtherCloseRevertsToTheStore_data() {
        // 0 clicks Cancel, 1 presses Escape, and 2 calls close() as the close box would.
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void everyOtherCloseRevertsToTheStore() {
        QFETCH(int, how);
        // The store is seeded so that reverting has values that differ from the defaults.
        Store().WriteString(QStringLiteral("Prefix"), QStringLiteral("Kept"));
        Store().WriteInteger(QStringLiteral("SeparatingChar"), 3);
        auto dialog = MakeDialog();
        const int result = ShowAndClose(
            *dialog, QStringLiteral(".mp3"),
            [&] {
                dialog->edPrefix->setText(QStringLiteral("Changed"));
                dialog->chTitle->click();
                dialog->cbSeparatingChar->setCurrentIndex(1);
            },
            [&] {
                if (how == 0) {
                    dialog->btnCancel->click();
                } else if (how == 1) {
                    QTest::keyClick(dialog.get(), Qt::Key_Escape);
                } else {
                    dialog->close();
                }
            });
        // Every close other than OK is rejected. The controls go back to the stored values, not to
        // the defaults: prefix Kept, title checked again, separator 3.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(dialog->edPrefix->text(), QStringLiteral("Kept"));
        QVERIFY(dialog->chTitle->isChecked());
        QCOMPARE(dialog->cbSeparatingChar->currentIndex(), 3);
        QCOMPARE(Store().ReadString(QStringLiteral("Prefix"), QString()), QStringLiteral("Kept"));
        // Nothing was written: the value is still absent.
        QCOMPARE(Store().ReadBool(QStringLiteral("YouTubeChecked"), false), false);
        // The next opening previews the stored state.
        QString preview;
        ShowAndClose(
            *dialog, QStringLiteral(".mp3"), [&] { preview = dialog->lblName->text(); },
            [&] { dialog->btnCancel->click(); });
        // The stored state gives "Kept" plus separator 3 "-" plus the placeholder title plus
        // ".mp3".
        QCOMPARE(preview, QStringLiteral("Kept-Video title.mp3"));
    }

    void storedSeparatorOutsideTheListSelectsNothingAndBuildsNoName() {
        // The combo holds items 0 to 4, so 7 matches none of them.
        Store().WriteInteger(QStringLiteral("SeparatingChar"), 7);
        Store().WriteString(QStringLiteral("Prefix"), QStringLiteral("My"));
        auto dialog = MakeDialog();
        // Nothing is selected, and BuildOutputName returns an empty string for both flag values,
        // even though prefix "My" is stored.
        QCOMPARE(dialog->cbSeparatingChar->currentIndex(), -1);
        QCOMPARE(dialog->BuildOutputName(QStringLiteral("Song"), false), QString());
        QCOMPARE(dialog->BuildOutputName(QStringLiteral("Song"), true), QString());
    }

    void languageChangeRelabelsAndReselectsTheStoredSeparator() {
        Store().WriteInteger(QStringLiteral("SeparatingChar"), 2);
        auto dialog = MakeDialog();
        // Index 4 is chosen on screen but never saved with OK.
        dialog->cbSeparatingChar->setCurrentIndex(4);
        QVERIFY(m_commonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(dialog->cbSeparatingChar->itemText(0), QStringLiteral("_ (Unterstrich)"));
        // The language change selects the stored index 2 again, not the unsaved 4.
        QCOMPARE(dialog->cbSeparatingChar->currentIndex(), 2);
        QCOMPARE(dialog->btnCancel->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(dialog->chTitle->text(), QStringLiteral("Originaltitel von YouTube einfügen"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Eigener Ausgabename"));
        // Outside ShowNameFormat the label holds only the translated placeholder, with no prefix
        // or extension.
        QCOMPARE(dialog->lblName->text(), QStringLiteral("Videotitel"));
    }
};

VARNELO_QT_TEST(FrmNameFormatTest)
#include "frmnameformat_test.moc"
