// The journal of the run's temporary files and its clean-up at start-up.
#include "frontend/conversion/outputjournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

/// Journals are named ".outputs-XXXXXX.journal"; one being made is ".outputs-XXXXXX.new"
/// until it is locked, so the clean-up never sees a journal before its owner holds it.
const QString JournalSuffix = QStringLiteral(".journal");
// Its length (4) is passed to mkostemps as the suffix length, so the six X's just before it are
// the characters that get replaced.
const QString MakingSuffix = QStringLiteral(".new");

// write may take fewer bytes than asked, so the loop moves past what was written until nothing is
// left. An interrupted call is retried. Any other error returns false, and part of the bytes may
// already be in the file.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// One path per line, percent-encoded: a folder name may hold a line break.
QByteArray Encode(const QStringList& paths) {
    QByteArray bytes;
    for (const QString& path : paths) {
        bytes += QFile::encodeName(path).toPercentEncoding("/") + '\n';
    }
    return bytes;
}

// Empty lines are skipped, so the newline that ends the last entry gives no empty path.
QStringList Decode(const QByteArray& bytes) {
    QStringList paths;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty()) {
            paths << QFile::decodeName(QByteArray::fromPercentEncoding(line));
        }
    }
    return paths;
}

// Reads until end of file. A read error also ends the loop and returns whatever was read so far.
QByteArray ReadAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buffer, got);
    }
}

} // namespace

TOutputJournal::TOutputJournal(QString folder) : m_folder(std::move(folder)) {}

TOutputJournal::~TOutputJournal() {
    // The file is removed before the descriptor is closed, so the lock is still held for as long
    // as its name can be found.
    if (m_fd >= 0) {
        QFile::remove(m_path);
        ::close(m_fd);
    }
}

bool TOutputJournal::Open() {
    if (m_fd >= 0) {
        return true;
    }
    // Its result is not checked: a folder that cannot be made makes mkostemps fail below.
    QDir().mkpath(m_folder);
    const QString stem = QDir(m_folder).filePath(QStringLiteral(".outputs-XXXXXX"));
    QByteArray making = QFile::encodeName(stem + MakingSuffix);
    // mkostemps fills in the X's in place in making and creates the file exclusively, so two
    // programs never get the same name.
    const int fd = ::mkostemps(making.data(), static_cast<int>(MakingSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const QString madePath = QFile::decodeName(making);
    // For example ".outputs-ab12cd.new" becomes ".outputs-ab12cd.journal".
    const QString journalPath = madePath.chopped(MakingSuffix.size()) + JournalSuffix;
    // The lock comes before the rename, so the file is already locked when its name first matches
    // the clean-up's pattern. On either failure the half-made file is removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(making.constData(), QFile::encodeName(journalPath).constData()) != 0) {
        ::close(fd);
        QFile::remove(madePath);
        return false;
    }
    m_fd = fd;
    m_path = journalPath;
    return true;
}

bool TOutputJournal::Write() {
    // Rewritten whole: it holds a line or two. A killed program leaves the page cache
    // behind, which is all the next start needs.
    const QByteArray bytes = Encode(m_paths);
    // Truncating alone leaves the offset past the old content, hence the seek back to 0 before
    // writing.
    return ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0 && WriteAll(m_fd, bytes);
}

bool TOutputJournal::Note(const QString& path) {
    if (!Open()) {
        return false;
    }
    m_paths.append(path);
    // The path is taken back out so that Paths never lists a file the caller was told not to make.
    if (!Write()) {
        m_paths.removeLast();
        return false;
    }
    return true;
}

void TOutputJournal::Forget(const QString& path) {
    // Without a journal, or for a path never noted, nothing is written. removeOne drops one entry
    // only, so a path noted twice needs two Forget calls.
    if (m_fd < 0 || !m_paths.removeOne(path)) {
        return;
    }
    Write();
}

bool IsTemporaryFileName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\.sv[a-z0-9]{8}\\.[a-z0-9]{1,8}|video_download_temp_[0-9_]+\\.mp4)$"));
    return pattern.match(fileName).hasMatch();
}

int CleanUpAbandonedOutputs(const QString& folder) {
    int deleted = 0;
    const QDir dir(folder);
    // QDir::Hidden is needed because the names start with a dot. Files still ending in ".new" are
    // not listed.
    const QStringList journals = dir.entryList({QStringLiteral(".outputs-*") + JournalSuffix},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : journals) {
        const QString journal = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // its program is running
            continue;
        }
        for (const QString& path : Decode(ReadAll(fd))) {
            // Only names that pass IsTemporaryFileName are removed, whatever else the journal
            // lists. Files already gone or not removable are not counted.
            if (IsTemporaryFileName(QFileInfo(path).fileName()) && QFile::remove(path)) {
                ++deleted;
            }
        }
        // The journal is removed while still locked, as in the destructor.
        QFile::remove(journal);
        ::close(fd);
    }
    return deleted;
}
