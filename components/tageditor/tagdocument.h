// The tag engine: the tag values of one MP3 file, read when the file is linked, changed
// in memory and written as ID3v1.1 or ID3v2.3 without ever damaging the file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/tageditor/tagresult.h"

/// One attached picture.
struct CTagPicture {
    int type = 0;         // ID3v2 picture type, 0 (other) to 20
    std::string mimeType; // "image/jpeg" ...
    std::u16string description;
    std::vector<std::uint8_t> data;
};

enum class TagText { Title, Artist, Album, Comment, Year };

class CTagDocument {
public:
    /// Binds to an MP3 file and reads its tags (ID3v2 first, ID3v1 where there is none).
    /// On failure the document is unbound and empty.
    TagResult Link(const std::string& path);
    bool Linked() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    const std::u16string& Text(TagText field) const { return m_texts[Index(field)]; }
    /// "" removes the field when the tag is saved.
    void SetText(TagText field, std::u16string text);
    /// Track number; 0 or less is none.
    int Track() const { return m_track; }
    void SetTrack(int track);
    /// Tracks of the set; 0 or less is none. Written as "track/count" in ID3v2 only.
    int TrackCount() const { return m_trackCount; }
    void SetTrackCount(int count);
    /// The user-defined text (TXXX) with that description; "" when there is none.
    std::u16string UserText(const std::u16string& description) const;
    /// "" removes it when the tag is saved.
    void SetUserText(const std::u16string& description, std::u16string text);
    /// ID3v1 genre number; -1 (or anything outside 0..191) is none.
    int Genre() const { return m_genre; }
    void SetGenre(int genre);

    /// The picture of that type; a new empty one of that type when missing and create.
    /// The returned picture stays valid and editable for the life of the document.
    std::shared_ptr<CTagPicture> FindPicture(int type, bool create);
    const std::vector<std::shared_ptr<CTagPicture>>& Pictures() const { return m_pictures; }

    /// Writes the ID3v1.1 tag; the ID3v2 tag stays as it is in the file. The comment goes
    /// into the ID3v1 tag only while the ID3v2 tag has none, so that it is in the file once.
    TagResult SaveV1();
    /// Writes the ID3v2.3 tag: the fields set since Link replace theirs, the pictures
    /// replace the file's pictures, every other frame stays. The ID3v1 tag stays, without
    /// its comment once the ID3v2 tag has one.
    TagResult SaveV2();

private:
    static std::size_t Index(TagText field) { return static_cast<std::size_t>(field); }
    void Clear();

    std::string m_path;
    std::array<std::u16string, 5> m_texts;
    std::array<bool, 5> m_textChanged{};
    int m_track = 0;
    bool m_trackChanged = false;
    int m_trackCount = 0;
    std::map<std::u16string, std::u16string> m_userTexts;
    std::map<std::u16string, bool> m_userTextChanged;
    int m_genre = -1;
    bool m_genreChanged = false;
    std::vector<std::shared_ptr<CTagPicture>> m_pictures;
};
