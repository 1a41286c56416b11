// The list of small file icons.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "frontend/shell/fileicons.h"
#include "tests/support/qttestmain.h"

// Qt Test class: each private slot runs as one test function.
class FileIconsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two files with the same extension get the same index, and asking again for the first gives
    // it once more, so indexes stay stable across lookups.
    void filesOfOneKindShareAnIcon() {
        QTemporaryDir dir;
        const QString first = Touch(dir, QStringLiteral("a.mp3"));
        const QString second = Touch(dir, QStringLiteral("b.mp3"));
        const int index = GetSmallIconIndex(first);
        QVERIFY(index >= 0);
        QCOMPARE(GetSmallIconIndex(second), index);
        QCOMPARE(GetSmallIconIndex(first), index);
        QVERIFY(!SmallIconAt(index).isNull());
    }

    void aFolderHasAnotherIconThanAFile() {
        QTemporaryDir dir;
        const int file = GetSmallIconIndex(Touch(dir, QStringLiteral("c.wav")));
        const int folder = GetSmallIconIndex(dir.path());
        QVERIFY(file >= 0);
        QVERIFY(folder >= 0);
        QVERIFY(file != folder);
    }

    // Indexes below zero and far past the list both give a null icon.
    void unknownIndexesHaveNoIcon() {
        QVERIFY(SmallIconAt(-1).isNull());
        QVERIFY(SmallIconAt(100000).isNull());
    }

private:
    // Opening for writing creates an empty file. The QFile closes it when it goes out of scope,
    // and the full path is returned.
    static QString Touch(const QTemporaryDir& dir, const QString& name) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    }
};

VARNELO_QT_TEST(FileIconsTest)
#include "fileicons_test.moc"
