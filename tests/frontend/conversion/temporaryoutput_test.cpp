// The temporary output of a conversion and the journal behind it: hidden short names,
// final names that never replace a file, and the clean-up after a killed program.
#include "frontend/conversion/temporaryoutput.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "frontend/conversion/outputjournal.h"
#include "tests/support/scopedtmpfs.h"

namespace {

// Lists files, including hidden ones, sorted by name. Without QDir::Hidden, the dot-prefixed
// temporary outputs and journal files would not be counted.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file compares as empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Ends the calling process as kill -9 would: no destructor runs.
[[noreturn]] void DieKilled() {
    ::raise(SIGKILL);
    ::_exit(1);
}

/// Runs work in a child process, which must end with DieKilled while what it made is
/// still in use: that stays as a killed program leaves it.
template <typename Work> void InAKilledChild(Work work) {
    // In the child, work must end the process itself. If it returns, the child exits with status
    // 1, and the parent's WIFSIGNALED check fails.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// m_journal is declared after m_journals, so the journal folder exists before the journal is built
// on its path and outlives it on destruction.
class TemporaryOutputTest : public testing::Test {
protected:
    QString Output() const { return m_output.path(); }
    QString Journals() const { return m_journals.path(); }

    QTemporaryDir m_output;
    QTemporaryDir m_journals;
    TOutputJournal m_journal{m_journals.path()};
};

// Expects an empty file named '.', "sv", eight lowercase letters or digits, then the extension,
// placed in the given folder, with its path noted in the journal. The journal itself is a single
// hidden file beginning ".outputs-" whose bytes contain the encoded name.
TEST_F(TemporaryOutputTest, IsAHiddenShortEmptyFileNotedInTheJournal) {
    TTemporaryOutput output(m_journal);
    int error = 0;
    ASSERT_TRUE(output.Create(Output(), QStringLiteral(".mp3"), &error));
    const QString name = QFileInfo(output.Path()).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.sv[a-z0-9]{8}\\.mp3$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(IsTemporaryFileName(name));
    EXPECT_EQ(QFileInfo(output.Path()).absolutePath(), Output());
    EXPECT_EQ(QFileInfo(output.Path()).size(), 0);
    EXPECT_EQ(m_journal.Paths(), QStringList{output.Path()});
    const QStringList journals = Entries(Journals());
    ASSERT_EQ(journals.size(), 1);
    EXPECT_TRUE(journals.first().startsWith(QStringLiteral(".outputs-")));
    EXPECT_TRUE(Read(m_journals.filePath(journals.first())).contains(QFile::encodeName(name)));
}

// Song.mp3 already exists, so Commit takes Song_1.mp3 and leaves the other file's bytes as they
// were. Afterwards Path is empty and the journal no longer lists the file.
TEST_F(TemporaryOutputTest, CommitGivesTheFinalNameAndNeverReplacesAFile) {
    TTemporaryOutput output(m_journal);
    int error = 0;
    ASSERT_TRUE(output.Create(Output(), QStringLiteral(".mp3"), &error));
    Write(output.Path(), "converted");
    const QString taken = m_output.filePath(QStringLiteral("Song.mp3"));
    Write(taken, "someone else's");

    const QString named = output.Commit(taken, &error);
    EXPECT_EQ(named, m_output.filePath(QStringLiteral("Song_1.mp3")));
    EXPECT_EQ(Read(named), "converted");
    EXPECT_EQ(Read(taken), "someone else's");
    EXPECT_EQ(Entries(Output()), (QStringList{QStringLiteral("Song.mp3"), QStringLiteral("Song_1.mp3")}));
    EXPECT_TRUE(output.Path().isEmpty());
    EXPECT_TRUE(m_journal.Paths().isEmpty());
}

// 83 three-byte characters plus "ab.mp3" make 249 + 6 = 255 bytes, exactly the limit checked here,
// and Commit keeps that name without shortening it.
TEST_F(TemporaryOutputTest, CommitReachesANameAsLongAsTheFileSystemAllows) {
    TTemporaryOutput output(m_journal);
    int error = 0;
    ASSERT_TRUE(output.Create(Output(), QStringLiteral(".mp3"), &error));
    const QString longName = QString(83, QChar(0x65E5)) + QStringLiteral("ab.mp3"); // 255 bytes
    ASSERT_EQ(QFile::encodeName(longName).size(), 255);
    EXPECT_EQ(output.Commit(m_output.filePath(longName), &error), m_output.filePath(longName));
    EXPECT_EQ(Entries(Output()), QStringList{longName});
}

// Discard removes the file and its journal note, and the same object can Create again. The second
// file goes when the object leaves the scope.
TEST_F(TemporaryOutputTest, DiscardDeletesTheFileAndItsNote) {
    {
        TTemporaryOutput output(m_journal);
        int error = 0;
        ASSERT_TRUE(output.Create(Output(), QStringLiteral(".wav"), &error));
        Write(output.Path(), "half");
        output.Discard();
        EXPECT_TRUE(Entries(Output()).isEmpty());
        EXPECT_TRUE(m_journal.Paths().isEmpty());
        ASSERT_TRUE(output.Create(Output(), QStringLiteral(".wav"), &error));
    }
    // Going out of scope deletes it as well.
    EXPECT_TRUE(Entries(Output()).isEmpty());
    EXPECT_TRUE(m_journal.Paths().isEmpty());
}

// A missing folder reports ENOENT through error, and a read-only tmpfs reports EROFS. Neither
// leaves a note in the journal. The read-only half is skipped, with the mount's error, when the
// tmpfs cannot be mounted.
TEST_F(TemporaryOutputTest, AFolderThatCannotTakeTheFileSaysWhy) {
    TTemporaryOutput output(m_journal);
    int error = 0;
    EXPECT_FALSE(output.Create(m_output.filePath(QStringLiteral("gone")), QStringLiteral(".mp3"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(m_journal.Paths().isEmpty());

    const ScopedTmpfs readOnly(1 << 20, true);
    if (!readOnly.Mounted()) {
        GTEST_SKIP() << readOnly.Error();
    }
    EXPECT_FALSE(output.Create(QString::fromStdString(readOnly.Path()), QStringLiteral(".mp3"), &error));
    EXPECT_EQ(error, EROFS);
    EXPECT_TRUE(m_journal.Paths().isEmpty());
}

// The child notes a download file in its own journal, creates a temporary output and is killed
// with both in place. The next start's clean-up deletes both (the count of 2) and also removes the
// abandoned journal.
TEST_F(TemporaryOutputTest, TheNextStartDeletesWhatAKilledProgramLeft) {
    const QString download = m_journals.filePath(QStringLiteral("video_download_temp_07_49_19_692.mp4"));
    InAKilledChild([this, download] {
        TOutputJournal journal(Journals());
        journal.Note(download);
        Write(download, "the video");
        TTemporaryOutput output(journal);
        int error = 0;
        if (output.Create(Output(), QStringLiteral(".mp3"), &error)) {
            Write(output.Path(), "half a conversion");
        }
        DieKilled();
    });
    ASSERT_EQ(Entries(Output()).size(), 1);
    ASSERT_TRUE(QFile::exists(download));
    EXPECT_EQ(CleanUpAbandonedOutputs(Journals()), 2);
    EXPECT_TRUE(Entries(Output()).isEmpty());
    EXPECT_TRUE(Entries(Journals()).isEmpty());
}

// While the journal's owner is still alive in this process, the clean-up deletes nothing and keeps
// its journal file.
TEST_F(TemporaryOutputTest, TheCleanUpLeavesARunningProgramsOutputAlone) {
    TTemporaryOutput output(m_journal);
    int error = 0;
    ASSERT_TRUE(output.Create(Output(), QStringLiteral(".mp3"), &error));
    EXPECT_EQ(CleanUpAbandonedOutputs(Journals()), 0);
    EXPECT_TRUE(QFile::exists(output.Path()));
    EXPECT_EQ(Entries(Journals()).size(), 1);
}

TEST_F(TemporaryOutputTest, TheCleanUpDeletesOnlyTemporaryOutputs) {
    // A journal can only name a file; a file it names that is no temporary output stays.
    const QString song = m_output.filePath(QStringLiteral("Song.mp3"));
    Write(song, "a result");
    // The killed child's journal names an ordinary result. The clean-up counts 0, keeps the
    // result's bytes and still removes the journal.
    InAKilledChild([this, song] {
        TOutputJournal journal(Journals());
        journal.Note(song);
        DieKilled();
    });
    EXPECT_EQ(CleanUpAbandonedOutputs(Journals()), 0);
    EXPECT_EQ(Read(song), "a result");
    EXPECT_TRUE(Entries(Journals()).isEmpty());
}

} // namespace
