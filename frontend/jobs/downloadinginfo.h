// The job record: the ID3 tag texts of a job (TBasicInfo) and what the job list and the
// conversion run know about one video or one list of videos (TDownloadingInfo).
#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/com/variant.h"

class TCYoutubePlayList;

/// The Genre of a job whose genre the user never chose: the file gets no genre at all.
inline constexpr std::int32_t NoGenre = -1;

/// The tag part of a job.
class TBasicInfo {
public:
    TBasicInfo();
    virtual ~TBasicInfo() = default;
    TBasicInfo(const TBasicInfo&) = default;
    TBasicInfo& operator=(const TBasicInfo&) = default;

    std::int32_t Track = 1;       ///< ID3 track number; -1 means none
    std::int32_t TrackCount = 0;  ///< the N of "Track/N" for a list entry; 0 means none
    std::int32_t Genre = NoGenre; ///< ID3v1 genre number (index into the genre list), or NoGenre
    QString Year;           ///< the current year when the record is made
    QString Title;
    QString Artist;
    QString Album;
    QString Comment; ///< the maker's web site address unless changed
};

/// The maker's web site address, the default tag comment.
QString DefaultTagComment();

/// One job: a single video, or a list of videos whose five entry lists always have
/// EntryCount elements each. Owns its playlist object; not copyable.
class TDownloadingInfo final : public TBasicInfo {
public:
    TDownloadingInfo();
    ~TDownloadingInfo() override;
    TDownloadingInfo(const TDownloadingInfo&) = delete;
    TDownloadingInfo& operator=(const TDownloadingInfo&) = delete;

    bool IsPlaylist = false;   ///< a list job
    bool FromPlaylist = false; ///< a conversion run's record for one entry of a list job
    std::int32_t EntryCount = 0;
    std::int32_t Current = -1; ///< the conversion run's cursor over the entries
    QString Url;               ///< the address exactly as it was analysed
    QString PageTitle;         ///< video or list title, shown in the Name column
    QString PlaylistTitle;     ///< in an entry's record: the list's PageTitle
    QStringList EntryUrls;
    QStringList EntryTitles;
    QStringList EntryChecks;                     ///< "1" convert, "0" skip
    QStringList EntryDurations;                  ///< FormatDuration texts
    QStringList EntrySeconds;                    ///< whole seconds in decimal
    std::unique_ptr<TCYoutubePlayList> PlayList; ///< the object that resolved a list job
    Variant VideoPicture;                        ///< VT_NULL or a byte array from the video object's GetCover
    Variant PlaylistPicture;                     ///< VT_NULL or a byte array from PlayList's GetCover
    double Duration = 0.0;                       ///< seconds: the video's, or the sum of the kept entries'
};

/// The texts entries are marked with.
inline constexpr char16_t EntryChecked[] = u"1";
inline constexpr char16_t EntryUnchecked[] = u"0";
