// The program's note of the temporary outputs it is writing, kept where a killed program
// leaves it, so that the next start can remove what it left behind.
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

/// Whether a file name is one TTemporaryOutput gives: "." + "sv" + eight letters or digits
/// + an extension. Only such files are ever removed by the clean-up.
bool IsTemporaryOutputName(const QString& fileName);

/// At start-up: for every journal in folder that no running program holds, deletes the
/// temporary outputs it lists and the journal itself. Returns how many outputs were
/// deleted.
int CleanUpAbandonedOutputs(const QString& folder);
