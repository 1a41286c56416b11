// The two tag-writing passes over an MP3 result, each with a tag object of its own.
#include "frontend/conversion/mp3tagwriter.h"

#include "frontend/jobs/downloadinginfo.h"
#include "packages/wrappers/id3comtag.h"

namespace {

// Each picture is found by its type value, so the video and playlist pictures go to separate
// frames.
constexpr std::int32_t kVideoPictureType = 0;    // other
constexpr std::int32_t kPlaylistPictureType = 3; // front cover

// A VT_NULL or VT_EMPTY value means there is no picture data to write.
bool HoldsPicture(const VARIANT& picture) {
    return picture.vt != VT_NULL && picture.vt != VT_EMPTY;
}

/// Sets one field of a frame when the frame has it.
template <typename Setter> void WithField(IID3ComFrame* frame, LONG fieldType, Setter setter) {
    IID3ComField* field = nullptr;
    // Only an S_OK result with a non-null field is used. The field is released once the setter has
    // run.
    if (frame->get_Field(fieldType, &field) == S_OK && field) {
        setter(field);
        field->Release();
    }
}

} // namespace

// The same values go into both the v1 and the v2 tag.
void WriteTextTags(const QString& path, const TBasicInfo& record) {
    TID3ComTag tag;
    tag.Link(path.toStdU16String());
    tag.set_Track(record.Track);
    tag.set_TrackCount(record.TrackCount);
    tag.set_Genre(record.Genre);
    tag.set_Year(record.Year.toStdU16String());
    tag.set_Title(record.Title.toStdU16String());
    tag.set_Artist(record.Artist.toStdU16String());
    tag.set_Album(record.Album.toStdU16String());
    tag.set_Comment(record.Comment.toStdU16String());
    tag.SaveV1Tag();
    tag.SaveV2Tag();
}

void WritePictureTags(const QString& path, const TDownloadingInfo& record) {
    TID3ComTag tag;
    tag.Link(path.toStdU16String());
    SetPictureFrame(tag, record.VideoPicture, kVideoPictureType);
    SetPictureFrame(tag, record.PlaylistPicture, kPlaylistPictureType);
    tag.SaveV1Tag();
    tag.SaveV2Tag();
}

void SetPictureFrame(TID3ComTag& tag, const VARIANT& picture, std::int32_t pictureType) {
    // A null frame skips this picture entirely.
    const ComPtr<IID3ComFrame> frame =
        tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, pictureType, true);
    if (!frame) {
        return;
    }
    if (HoldsPicture(picture)) {
        // The data is written only when a picture is held. The MIME type and picture type below
        // are written in either case.
        WithField(frame.Get(), ID3_FIELD_DATA, [&](IID3ComField* field) { field->set_Binary(picture); });
    }
    WithField(frame.Get(), ID3_FIELD_MIMETYPE, [](IID3ComField* field) {
        Bstr mime(u"image/jpg");
        field->set_Text(0, mime.Get());
    });
    WithField(frame.Get(), ID3_FIELD_PICTURETYPE, [&](IID3ComField* field) { field->set_Long(pictureType); });
}
