// The temporary output of a conversion: made, then renamed or deleted.
#include "frontend/conversion/temporaryoutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "frontend/conversion/outputjournal.h"
#include "frontend/conversion/outputname.h"

namespace {

constexpr int NameAttempts = 100;

QString RandomName(const QString& extension) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral(".sv");
    for (int i = 0; i < 8; ++i) {
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(36)]);
    }
    return name + extension;
}

/// Renames without replacing: 0, or the errno value (EEXIST when to is taken).
int RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // renameat2 with RENAME_NOREPLACE fails with EEXIST instead of overwriting. EINVAL or ENOSYS
    // mean the kernel or file system lacks the flag, so the next way is tried. Any other errno is
    // the answer.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the no-replace rename: a hard link cannot replace either.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    // EPERM or EOPNOTSUPP from link mean the file system has no hard links. Any other link error
    // is returned as it is.
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return errno;
    }
    // Nor links: look, then rename.
    if (QFileInfo::exists(to)) {
        return EEXIST;
    }
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

} // namespace

bool TTemporaryOutput::Create(const QString& folder, const QString& extension, int* error) {
    Discard();
    // Each try draws a new name. Only EEXIST from open leads to another try, so at most 100 names
    // are tried before EEXIST is reported.
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString path = QDir(folder).filePath(RandomName(extension));
        // Noted first: a program killed right after making the file has noted it.
        if (!m_journal.Note(path)) {
            *error = errno != 0 ? errno : EIO;
            return false;
        }
        // O_EXCL makes open fail with EEXIST rather than take over a file of the same name. The
        // descriptor is closed at once: the empty file only reserves the name.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_path = path;
            m_extension = extension;
            return true;
        }
        const int failure = errno;
        // A path that produced no file is taken off the journal again, so the journal lists only
        // paths whose file exists.
        m_journal.Forget(path);
        if (failure != EEXIST) {
            *error = failure;
            return false;
        }
    }
    *error = EEXIST;
    return false;
}

QString TTemporaryOutput::Commit(const QString& finalPath, int* error) {
    if (m_path.isEmpty()) {
        *error = ENOENT;
        return QString();
    }
    const QFileInfo target(finalPath);
    // The final name without the extension's length, e.g. "/music/Song.mp3" with ".mp3" gives
    // "Song". qMin keeps a name shorter than the extension from being over-chopped.
    const QString stem = target.fileName().chopped(qMin(m_extension.size(), target.fileName().size()));
    QString candidate = finalPath;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const int failure = RenameNoReplace(m_path, candidate);
        if (failure == 0) {
            m_journal.Forget(m_path);
            // Clearing the path after the rename keeps Discard, and so the destructor, from
            // deleting the file under its final name.
            m_path.clear();
            return candidate;
        }
        if (failure != EEXIST) {
            *error = failure;
            return QString();
        }
        // Each EEXIST asks for the next numbered name built from the same stem, folder and
        // extension.
        candidate = MakeUniqueOutputPath(stem, target.absolutePath(), m_extension);
    }
    *error = EEXIST;
    return QString();
}

void TTemporaryOutput::Discard() {
    if (m_path.isEmpty()) {
        return;
    }
    // The result of the removal is not checked; the path is forgotten and cleared either way.
    QFile::remove(m_path);
    m_journal.Forget(m_path);
    m_path.clear();
}
