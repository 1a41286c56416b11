// Reading and writing the tags of one MP3 file through TagLib, on a copy of the file.
#include "components/tageditor/tagdocument.h"

#include <cstdlib>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include "components/tageditor/audiodatacheck.h"
#include "components/tageditor/safefilereplace.h"
#include "components/tageditor/tagtext.h"

namespace {

// Genre numbers 0 to 191 are valid. The document keeps -1 for no genre, and SaveV1 writes that as
// 255.
constexpr int kLastGenre = 191; // the ID3v1 genre list with its extensions
// SaveV2 looks up only Title, Artist, Album and Year here; the comment is written through
// ReplaceComment, so the null entry is never read.
constexpr const char* kTextFrameIds[] = {"TIT2", "TPE1", "TALB", nullptr, "TDRC"}; // by TagText

bool ValidGenre(int genre) {
    return genre >= 0 && genre <= kLastGenre;
}

/// The genre number of a TCON text: "17", "(17)", "(17)Rock" or a genre name.
int GenreFromText(const TagLib::String& text) {
    std::string value = text.to8Bit(true);
    if (!value.empty() && value.front() == '(') {
        const std::size_t close = value.find(')');
        if (close != std::string::npos)
            value = value.substr(1, close - 1);
    }
    // Only up to three digits are taken as a number, so atoi never sees more than 999.
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 3)
        return std::atoi(value.c_str());
    const int index = TagLib::ID3v1::genreIndex(text);
    return ValidGenre(index) ? index : -1;
}

// Reads at most four leading digits: "2004-05-01" gives 2004, "98" gives 98, and a text that
// starts with no digit gives 0.
unsigned YearNumber(const std::u16string& year) {
    unsigned number = 0;
    for (std::size_t i = 0; i < year.size() && i < 4 && year[i] >= u'0' && year[i] <= u'9'; ++i)
        number = number * 10 + static_cast<unsigned>(year[i] - u'0');
    return number;
}

void ReplaceTextFrame(TagLib::ID3v2::Tag* tag, const char* id, const std::u16string& text) {
    // Every frame with this id goes first, so there is never a duplicate; an empty text leaves it
    // removed, deleting the field from the tag.
    tag->removeFrames(id);
    if (text.empty())
        return;
    // The tag takes ownership of the frame once addFrame is called.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, EncodingFor(text));
    frame->setText(ToTagString(text));
    tag->addFrame(frame);
}

/// Replaces the comment without a description; comments of other applications stay.
void ReplaceComment(TagLib::ID3v2::Tag* tag, const std::u16string& text) {
    // comments is a copy of the tag's list, so frames can be removed from the tag while it is
    // walked.
    const TagLib::ID3v2::FrameList comments = tag->frameList("COMM");
    for (TagLib::ID3v2::Frame* frame : comments) {
        auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame);
        if (comment && comment->description().isEmpty())
            tag->removeFrame(frame);
    }
    if (text.empty())
        return;
    auto* frame = new TagLib::ID3v2::CommentsFrame(EncodingFor(text));
    frame->setLanguage("eng");
    frame->setText(ToTagString(text));
    tag->addFrame(frame);
}

/// The count of a TRCK text "track/count"; 0 when it has none.
int TrackCountFromText(const TagLib::String& text) {
    const int slash = text.find("/");
    if (slash < 0)
        return 0;
    bool ok = false;
    const int count = text.substr(static_cast<unsigned>(slash) + 1).toInt(&ok);
    return ok && count > 0 ? count : 0;
}

// Track 3 with count 12 gives "3/12", with count 0 gives "3"; a track of 0 gives "", which makes
// ReplaceTextFrame delete TRCK.
std::u16string TrackText(int track, int count) {
    if (track <= 0)
        return u"";
    TagLib::String text = TagLib::String::number(track);
    if (count > 0)
        text += "/" + TagLib::String::number(count);
    return FromTagString(text);
}

void ReplaceUserText(TagLib::ID3v2::Tag* tag, const std::u16string& description, const std::u16string& text) {
    const TagLib::String key = ToTagString(description);
    // find is repeated until it fails, so every TXXX frame with this description goes, not only
    // the first.
    while (TagLib::ID3v2::UserTextIdentificationFrame* old =
               TagLib::ID3v2::UserTextIdentificationFrame::find(tag, key))
        tag->removeFrame(old);
    if (text.empty())
        return;
    // The encoding covers the description and the text together because one frame has a single
    // encoding for both.
    auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(EncodingFor(description + text));
    frame->setDescription(key);
    frame->setText(ToTagString(text));
    tag->addFrame(frame);
}

/// Whether the ID3v2 tag carries the comment (a comment frame without a description).
bool HasComment(const TagLib::ID3v2::Tag* tag) {
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("COMM")) {
        const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
        // A comment frame with a description, or one with empty text, does not count.
        if (comment && comment->description().isEmpty() && !comment->text().isEmpty())
            return true;
    }
    return false;
}

void AddPicture(TagLib::ID3v2::Tag* tag, const CTagPicture& picture) {
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame();
    // The encoding is chosen for the description only, the picture's one text besides the Latin-1
    // MIME type.
    frame->setTextEncoding(EncodingFor(picture.description));
    frame->setDescription(ToTagString(picture.description));
    frame->setMimeType(TagLib::String(picture.mimeType, TagLib::String::Latin1));
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture.type));
    frame->setPicture(TagLib::ByteVector(reinterpret_cast<const char*>(picture.data.data()),
                                         static_cast<unsigned>(picture.data.size())));
    tag->addFrame(frame);
}

/// The check after each save: the audio is untouched, still starts where the tags end, and
/// TagLib reads the file again.
bool CheckSaved(const std::string& original, const std::string& copy, std::string& error) {
    // Runs as ReplaceFileSafely's check, after the edit and before the copy is flushed and
    // renamed; any false here leaves the original file as it was.
    if (!SameAudioData(original, copy, error))
        return false;
    if (!MpegAudioFollowsTags(copy, error)) {
        // The message is replaced so that it names the user's file, not the hidden copy.
        error = original + ": not an MPEG audio file, so no tag is written into it";
        return false;
    }
    // Reopens the copy without reading audio properties, only to see that TagLib still accepts it.
    TagLib::MPEG::File file(copy.c_str(), false);
    if (!file.isValid()) {
        error = copy + ": the written file is no longer readable";
        return false;
    }
    return true;
}

} // namespace

// Restores the state of a document with no file: empty path, no texts, -1 genre and every changed
// flag false.
void CTagDocument::Clear() {
    m_path.clear();
    m_texts = {};
    m_textChanged = {};
    m_track = 0;
    m_trackChanged = false;
    m_trackCount = 0;
    m_userTexts.clear();
    m_userTextChanged.clear();
    m_genre = -1;
    m_genreChanged = false;
    m_pictures.clear();
}

TagResult CTagDocument::Link(const std::string& path) {
    // Clearing first means a failed Link leaves m_path empty, so a later save returns NotLinked.
    Clear();
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isOpen())
        return {TagStatus::CannotRead, path + ": the file cannot be opened"};
    std::string error;
    // The file must satisfy TagLib, the audio check that frames start right after the leading tag,
    // and TagLib's search for a first frame.
    if (!file.isValid() || !MpegAudioFollowsTags(path, error) || file.firstFrameOffset() < 0)
        return {TagStatus::NotMpeg, path + ": not an MPEG audio file"};

    // An ID3v2 tag takes precedence; the ID3v1 tag is read only when there is no ID3v2 tag.
    if (TagLib::ID3v2::Tag* tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr) {
        m_texts[Index(TagText::Title)] = FromTagString(tag->title());
        m_texts[Index(TagText::Artist)] = FromTagString(tag->artist());
        m_texts[Index(TagText::Album)] = FromTagString(tag->album());
        m_texts[Index(TagText::Comment)] = FromTagString(tag->comment());
        if (const auto& years = tag->frameList("TDRC"); !years.isEmpty())
            m_texts[Index(TagText::Year)] = FromTagString(years.front()->toString());
        m_track = static_cast<int>(tag->track());
        if (const auto& tracks = tag->frameList("TRCK"); !tracks.isEmpty())
            m_trackCount = TrackCountFromText(tracks.front()->toString());
        for (TagLib::ID3v2::Frame* frame : tag->frameList("TXXX")) {
            auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
            // fieldList()[0] is the description and [1] the first value; frames without a value
            // are skipped, and a later frame with the same description overwrites an earlier one
            // in the map.
            if (user && user->fieldList().size() > 1)
                m_userTexts[FromTagString(user->description())] = FromTagString(user->fieldList()[1]);
        }
        if (const auto& genres = tag->frameList("TCON"); !genres.isEmpty()) {
            auto* frame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(genres.front());
            // Only the first field of the first TCON frame gives the genre.
            if (frame && !frame->fieldList().isEmpty())
                m_genre = GenreFromText(frame->fieldList().front());
        }
        // Each picture is copied into a shared CTagPicture that frame objects can edit and SaveV2
        // writes back.
        for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
            auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
            if (!apic)
                continue;
            auto picture = std::make_shared<CTagPicture>();
            picture->type = static_cast<int>(apic->type());
            picture->mimeType = apic->mimeType().to8Bit(false);
            picture->description = FromTagString(apic->description());
            const TagLib::ByteVector data = apic->picture();
            picture->data.assign(data.begin(), data.end());
            m_pictures.push_back(std::move(picture));
        }
    } else if (TagLib::ID3v1::Tag* tag = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr) {
        m_texts[Index(TagText::Title)] = FromTagString(tag->title());
        m_texts[Index(TagText::Artist)] = FromTagString(tag->artist());
        m_texts[Index(TagText::Album)] = FromTagString(tag->album());
        m_texts[Index(TagText::Comment)] = FromTagString(tag->comment());
        // An ID3v1 year of 0 means none, so the year text stays empty.
        if (tag->year() > 0)
            m_texts[Index(TagText::Year)] =
                FromTagString(TagLib::String::number(static_cast<int>(tag->year())));
        m_track = static_cast<int>(tag->track());
        // An ID3v1 genre byte outside 0 to 191, such as 255, becomes -1.
        m_genre =
            ValidGenre(static_cast<int>(tag->genreNumber())) ? static_cast<int>(tag->genreNumber()) : -1;
    }
    // The path is set last, so the document counts as linked only after every read above
    // succeeded.
    m_path = path;
    return {};
}

void CTagDocument::SetText(TagText field, std::u16string text) {
    m_texts[Index(field)] = std::move(text);
    // The flag makes SaveV2 rewrite this field; fields never set keep whatever the file already
    // has.
    m_textChanged[Index(field)] = true;
}

void CTagDocument::SetTrack(int track) {
    m_track = track > 0 ? track : 0;
    // The track and the count share m_trackChanged because both live in the one TRCK frame.
    m_trackChanged = true;
}

void CTagDocument::SetTrackCount(int count) {
    m_trackCount = count > 0 ? count : 0;
    m_trackChanged = true;
}

std::u16string CTagDocument::UserText(const std::u16string& description) const {
    const auto found = m_userTexts.find(description);
    return found == m_userTexts.end() ? std::u16string() : found->second;
}

void CTagDocument::SetUserText(const std::u16string& description, std::u16string text) {
    m_userTexts[description] = std::move(text);
    // The description is flagged even for an empty text, so SaveV2 deletes its frame.
    m_userTextChanged[description] = true;
}

void CTagDocument::SetGenre(int genre) {
    m_genre = ValidGenre(genre) ? genre : -1;
    m_genreChanged = true;
}

// Returns the first picture of that type. With create, a new picture without data is appended, and
// SaveV2 leaves it out until data is set.
std::shared_ptr<CTagPicture> CTagDocument::FindPicture(int type, bool create) {
    for (const auto& picture : m_pictures)
        if (picture->type == type)
            return picture;
    if (!create)
        return nullptr;
    auto picture = std::make_shared<CTagPicture>();
    picture->type = type;
    m_pictures.push_back(picture);
    return picture;
}

TagResult CTagDocument::SaveV1() {
    if (!Linked())
        return {TagStatus::NotLinked, "no file is linked"};
    // ID3v1 is written from the in-memory values of every field, whether or not it was changed.
    auto edit = [this](const std::string& copy, std::string& error) {
        TagLib::MPEG::File file(copy.c_str(), false);
        if (!file.isValid()) {
            error = m_path + ": not an MPEG audio file";
            return false;
        }
        // The argument true makes TagLib create an ID3v1 tag when the copy has none.
        TagLib::ID3v1::Tag* tag = file.ID3v1Tag(true);
        // Title, artist and album are 30-byte fields in ID3v1.
        tag->setTitle(Latin1Field(Text(TagText::Title), 30));
        tag->setArtist(Latin1Field(Text(TagText::Artist), 30));
        tag->setAlbum(Latin1Field(Text(TagText::Album), 30));
        // ID3v1.1: the last two bytes of the comment hold a zero and the track number. Readers
        // that merge both tags show a comment that is in both twice, so the comment goes into
        // ID3v1 only while the ID3v2 tag has none.
        const bool v2HasComment = file.hasID3v2Tag() && HasComment(file.ID3v2Tag());
        // The comment gets 28 bytes, as ID3v1.1 keeps the last two for the zero byte and the
        // track.
        tag->setComment(v2HasComment ? TagLib::String() : Latin1Field(Text(TagText::Comment), 28));
        tag->setYear(YearNumber(Text(TagText::Year)));
        // The track is one byte, so a value outside 1 to 255 is written as 0.
        tag->setTrack(m_track > 0 && m_track <= 255 ? static_cast<unsigned>(m_track) : 0);
        // 255 is the ID3v1 value for no genre.
        tag->setGenreNumber(ValidGenre(m_genre) ? static_cast<unsigned>(m_genre) : 255);
        // Only the ID3v1 tag is written; StripNone keeps the ID3v2 tag and any others in the file.
        if (!file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v3,
                       TagLib::File::DoNotDuplicate)) {
            error = m_path + ": the ID3v1 tag cannot be written";
            return false;
        }
        return true;
    };
    std::string error;
    // The edit works on a copy, CheckSaved vets it, and only then does the copy replace the file.
    if (!ReplaceFileSafely(m_path, edit, CheckSaved, error))
        return {TagStatus::SaveFailed, error};
    return {};
}

TagResult CTagDocument::SaveV2() {
    if (!Linked())
        return {TagStatus::NotLinked, "no file is linked"};
    // Only the fields flagged as changed are rewritten; frames this class does not handle stay as
    // the file had them.
    auto edit = [this](const std::string& copy, std::string& error) {
        TagLib::MPEG::File file(copy.c_str(), false);
        if (!file.isValid()) {
            error = m_path + ": not an MPEG audio file";
            return false;
        }
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        for (TagText field : {TagText::Title, TagText::Artist, TagText::Album, TagText::Year})
            if (m_textChanged[Index(field)])
                ReplaceTextFrame(tag, kTextFrameIds[Index(field)], Text(field));
        // The older year frame is removed too, so a stale year does not remain next to the new
        // one.
        if (m_textChanged[Index(TagText::Year)])
            tag->removeFrames("TYER");
        if (m_textChanged[Index(TagText::Comment)])
            ReplaceComment(tag, Text(TagText::Comment));
        if (m_trackChanged)
            ReplaceTextFrame(tag, "TRCK", TrackText(m_track, m_trackCount));
        // Only flagged descriptions are rewritten; an empty stored text deletes that TXXX frame.
        for (const auto& [description, changed] : m_userTextChanged)
            if (changed)
                ReplaceUserText(tag, description, UserText(description));
        // The genre is written as its name from the ID3v1 list; -1 gives an empty text, which
        // deletes TCON.
        if (m_genreChanged)
            ReplaceTextFrame(tag, "TCON",
                             ValidGenre(m_genre) ? FromTagString(TagLib::ID3v1::genre(m_genre)) : u"");
        // The pictures read at Link are written back with the changes; a picture that
        // never received data is left out rather than written as an empty image.
        tag->removeFrames("APIC");
        for (const auto& picture : m_pictures)
            if (!picture->data.empty())
                AddPicture(tag, *picture);
        // The comment now in the ID3v2 tag leaves the ID3v1 tag (see SaveV1).
        int tags = TagLib::MPEG::File::ID3v2;
        if (HasComment(tag) && file.hasID3v1Tag() && !file.ID3v1Tag()->comment().isEmpty()) {
            file.ID3v1Tag()->setComment(TagLib::String());
            tags |= TagLib::MPEG::File::ID3v1;
        }
        // TagLib::ID3v2::v3 writes the tag as ID3v2.3.
        if (!file.save(tags, TagLib::File::StripNone, TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate)) {
            error = m_path + ": the ID3v2 tag cannot be written";
            return false;
        }
        return true;
    };
    std::string error;
    if (!ReplaceFileSafely(m_path, edit, CheckSaved, error))
        return {TagStatus::SaveFailed, error};
    return {};
}
