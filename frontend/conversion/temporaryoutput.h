// The file a conversion writes into until its result is converted and tagged: no file
// appears under the final name before that.
#pragma once

#include <QString>

class TOutputJournal;

/// A hidden file with a short name in the output folder ("." + "sv" + eight letters or
/// digits + the extension: far below any name limit, and in the same file system as the
/// final name), renamed to the final name when the result is complete and deleted when it
/// is not. Its path is in the journal while the file exists, so that a killed program's
/// file is removed at the next start (CleanUpAbandonedOutputs).
class TTemporaryOutput final {
public:
    explicit TTemporaryOutput(TOutputJournal& journal) : m_journal(journal) {}
    /// Deletes a file still there.
    ~TTemporaryOutput() { Discard(); }
    TTemporaryOutput(const TTemporaryOutput&) = delete;
    TTemporaryOutput& operator=(const TTemporaryOutput&) = delete;

    /// Makes a new empty file in folder; false with *error (an errno value) when it cannot
    /// be made. Any earlier file of this object is deleted first.
    bool Create(const QString& folder, const QString& extension, int* error);
    /// The file's path; "" when there is none.
    const QString& Path() const { return m_path; }

    /// Gives the file its final name: finalPath, or when a file of that name has appeared
    /// meanwhile, the next free numbered name (MakeUniqueOutputPath); nothing is ever
    /// replaced. Returns the path it got, or "" with *error when it could not be renamed
    /// (the file is then still there).
    QString Commit(const QString& finalPath, int* error);
    /// Deletes the file, if there is one.
    void Discard();

private:
    TOutputJournal& m_journal;
    QString m_path;
    QString m_extension;
};
