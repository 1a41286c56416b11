// TConvertedFiles: the record of which output file a video became with which preset, kept in
// a small SQLite database beside the registry so that a later run can skip what is done.
#pragma once

#include <QString>

struct sqlite3;

class TConvertedFiles final {
public:
    /// Opens the record at path, creating it when missing. A file that is no database or is
    /// damaged is moved aside (".damaged-" and a time stamp added) and the record starts
    /// empty: a lost record costs a conversion again, never a failed run.
    explicit TConvertedFiles(const QString& path);
    ~TConvertedFiles();
    TConvertedFiles(const TConvertedFiles&) = delete;
    TConvertedFiles& operator=(const TConvertedFiles&) = delete;

    /// The record beside the registry database: "converted-files.db" in its folder.
    static QString DefaultPath();
    /// The site's id of the video at address (its "v" parameter); the whole address when
    /// it has none.
    static QString VideoIdOf(const QString& address);

    /// The output file written for the video with that preset; "" when none is recorded.
    QString Lookup(const QString& videoId, const QString& preset);
    /// Records (or replaces) the output file of the video with that preset, committed at
    /// once so that it survives the program being killed right after. False when it could
    /// not be stored (the run goes on without it).
    bool Remember(const QString& videoId, const QString& preset, const QString& file);

    /// Where the damaged record was moved; "" when the record was found sound.
    const QString& DamagedCopy() const { return m_damagedCopy; }

private:
    /// Opens the file and checks it; SQLite's result (SQLITE_OK, or why not).
    int Open();
    void Close();
    /// Moves a damaged file aside and opens an empty record in its place.
    void StartFresh();

    QString m_path;
    QString m_damagedCopy;
    sqlite3* m_db = nullptr;
};
