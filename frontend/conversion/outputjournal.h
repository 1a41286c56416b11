// The program's note of the temporary files of its run (the results it is writing and their
// downloads), kept where a killed program leaves it, so that the next start can remove them.
#pragma once

#include <QString>
#include <QStringList>

/// One journal per running program: a hidden file in folder (the temporary download
/// folder), made on the first Note and locked with flock for as long as this object
/// lives. A lock of a program that has ended, however it ended, is gone, so a journal
/// that can be locked belongs to nobody; and flock locks, unlike record locks, survive
/// other code of the process closing the same file.
class TOutputJournal final {
public:
    explicit TOutputJournal(QString folder);
    /// Removes this program's journal: nothing of it is left over.
    ~TOutputJournal();
    TOutputJournal(const TOutputJournal&) = delete;
    TOutputJournal& operator=(const TOutputJournal&) = delete;

    /// Notes path before the file is made; false when the journal cannot be written, in
    /// which case the file must not be made either.
    bool Note(const QString& path);
    /// The file at path is gone or has its final name.
    void Forget(const QString& path);
    /// The paths noted and not forgotten.
    const QStringList& Paths() const { return m_paths; }

private:
    bool Open();
    bool Write();

    QString m_folder;
    QString m_path; ///< the journal file; "" until made
    int m_fd = -1;
    QStringList m_paths;
};

/// Whether a file name is one of the run's temporary files, the only files the clean-up
/// ever removes: a temporary output ("." + "sv" + eight letters or digits + an extension,
/// TTemporaryOutput) or a temporary download ("video_download_temp_" + time stamp + ".mp4").
bool IsTemporaryFileName(const QString& fileName);

/// At start-up: for every journal in folder that no running program holds, deletes the
/// temporary files it lists and the journal itself. Returns how many files were deleted.
int CleanUpAbandonedOutputs(const QString& folder);
