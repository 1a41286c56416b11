// The tag editor component's interfaces, identifiers and constants, shared by the component and its clients.
#pragma once

#include "platform/com/dispatch.h"

/// Type library "Tagrelle", version 1.0.
inline constexpr GUID LIBID_Tagrelle = MakeGuid("EF3F7135-530A-46D7-80C5-DC40C807D2C7");
/// The creatable class, "Tagrelle.ID3ComTag".
inline constexpr CLSID CLSID_ID3ComTag = MakeGuid("DC496F22-556E-4FD9-9C22-CE4E01CD389A");

/// Frame types of FindFrameINT32.
inline constexpr LONG ID3_FRAME_PICTURE = 2; // attached picture (APIC)

/// Field types of a frame's get_Field.
inline constexpr LONG ID3_FIELD_DATA = 4;         // picture bytes (set_Binary / get_Binary)
inline constexpr LONG ID3_FIELD_PICTURETYPE = 11; // picture type number (set_Long / get_Long)
inline constexpr LONG ID3_FIELD_MIMETYPE = 13;    // MIME type text (set_Text / get_Text, item 0)

/// The tag editor's results besides the common ones.
inline constexpr HRESULT ID3_E_NOTLINKED = MakeHResult(0x80040310);  // no file linked
inline constexpr HRESULT ID3_E_NOTMPEG = MakeHResult(0x80040311);    // the file is not an MPEG audio file
inline constexpr HRESULT ID3_E_SAVEFAILED = MakeHResult(0x80040312); // writing failed; the file is unchanged
inline constexpr HRESULT ID3_E_CANNOTREAD = MakeHResult(0x80040313); // the file cannot be opened

/// One field of a picture frame; each field answers only the accessors of its kind, the
/// others return E_INVALIDARG. Changes reach the file with the tag's next SaveV2Tag.
struct IID3ComField : IDispatch {
    static constexpr IID iid = MakeGuid("D745A089-33E0-4D5B-BC5A-2DC5B7814BE7");
    /// The picture type (ID3_FIELD_PICTURETYPE): 0 other, 3 front cover, ...
    virtual HRESULT get_Long(LONG* value) noexcept = 0;
    /// Sets the picture type, 0 to 255; E_INVALIDARG outside.
    virtual HRESULT set_Long(LONG value) noexcept = 0;
    /// The MIME type (ID3_FIELD_MIMETYPE); only item 0 exists.
    virtual HRESULT get_Text(LONG item, BSTR* text) noexcept = 0;
    /// Sets the MIME type, item 0 only; E_INVALIDARG for text beyond Latin-1.
    virtual HRESULT set_Text(LONG item, BSTR text) noexcept = 0;
    /// The picture bytes (ID3_FIELD_DATA) as a one-dimensional byte array
    /// (VT_ARRAY | VT_UI1) the caller owns.
    virtual HRESULT get_Binary(VARIANT* data) noexcept = 0;
    /// Sets the picture bytes from a byte array, also by reference; VT_NULL or VT_EMPTY
    /// clears them; DISP_E_TYPEMISMATCH for anything else.
    virtual HRESULT set_Binary(VARIANT data) noexcept = 0;
};

/// One attached-picture frame of the ID3v2 tag, shared with its tag object.
struct IID3ComFrame : IDispatch {
    static constexpr IID iid = MakeGuid("9E5251CD-0040-4D1D-B468-DEB1AD280272");
    /// The frame type (ID3_FRAME_PICTURE).
    virtual HRESULT get_ID(LONG* frameType) noexcept = 0;
    /// The field of that type; S_FALSE and null when the frame has no such field.
    virtual HRESULT get_Field(LONG fieldType, IID3ComField** field) noexcept = 0;
};

/// The tag of one MP3 file: link the file, set the texts and pictures, save ID3v1 and
/// ID3v2.3. Tags already in the file are kept unless set anew; a failed save leaves the
/// file as it was.
struct IID3ComTag : IDispatch {
    static constexpr IID iid = MakeGuid("D1CB336A-B445-4786-B86A-B6F3F04A85DA");
    /// Binds the object to an MP3 file and reads the tags it has. S_OK, ID3_E_CANNOTREAD
    /// or ID3_E_NOTMPEG.
    virtual HRESULT Link(BSTR path) noexcept = 0;
    /// Track number; 0 or less means none.
    virtual HRESULT get_Track(LONG* value) noexcept = 0;
    virtual HRESULT set_Track(LONG value) noexcept = 0;
    /// ID3v1 genre number; outside 0..191 means none.
    virtual HRESULT get_Genre(LONG* value) noexcept = 0;
    virtual HRESULT set_Genre(LONG value) noexcept = 0;
    /// Text fields, read and set for both tags; "" removes the field.
    virtual HRESULT get_Year(BSTR* text) noexcept = 0;
    virtual HRESULT set_Year(BSTR text) noexcept = 0;
    virtual HRESULT get_Title(BSTR* text) noexcept = 0;
    virtual HRESULT set_Title(BSTR text) noexcept = 0;
    virtual HRESULT get_Artist(BSTR* text) noexcept = 0;
    virtual HRESULT set_Artist(BSTR text) noexcept = 0;
    virtual HRESULT get_Album(BSTR* text) noexcept = 0;
    virtual HRESULT set_Album(BSTR text) noexcept = 0;
    virtual HRESULT get_Comment(BSTR* text) noexcept = 0;
    virtual HRESULT set_Comment(BSTR text) noexcept = 0;
    /// The frame of frameType whose field fieldType holds value; created when missing and
    /// create is non-zero. Only attached pictures by picture type are searchable.
    /// S_FALSE and null when there is none.
    virtual HRESULT FindFrameINT32(LONG frameType, LONG fieldType, LONG value, VARIANT_BOOL create,
                                   IID3ComFrame** frame) noexcept = 0;
    /// Writes the ID3v1.1 tag (Latin-1 texts cut to their fields, track and genre; the
    /// comment only while the ID3v2 tag has none, so the file carries it once). S_OK,
    /// ID3_E_NOTLINKED or ID3_E_SAVEFAILED (the file is unchanged).
    virtual HRESULT SaveV1Tag() noexcept = 0;
    /// Writes the ID3v2.3 tag with its pictures (each text in Latin-1 when it fits, else
    /// UTF-16); an ID3v1 comment goes once the ID3v2 tag has the comment. S_OK,
    /// ID3_E_NOTLINKED or ID3_E_SAVEFAILED (the file is unchanged).
    virtual HRESULT SaveV2Tag() noexcept = 0;

    // Added after the members above, so that their callers work as they did.

    /// Number of tracks of the track's set; 0 or less means none. With a track number the
    /// ID3v2 tag holds "track/count"; ID3v1 has room for the track number only.
    virtual HRESULT get_TrackCount(LONG* value) noexcept = 0;
    virtual HRESULT set_TrackCount(LONG value) noexcept = 0;
    /// The user-defined text (ID3v2 TXXX frame) with that description, "" when there is
    /// none; ID3v1 has no such field.
    virtual HRESULT get_UserText(BSTR description, BSTR* text) noexcept = 0;
    /// Sets the user-defined text with that description (not empty; E_INVALIDARG else);
    /// "" removes it.
    virtual HRESULT set_UserText(BSTR description, BSTR text) noexcept = 0;
};

inline constexpr const IID& IID_IID3ComTag = IID3ComTag::iid;
inline constexpr const IID& IID_IID3ComFrame = IID3ComFrame::iid;
inline constexpr const IID& IID_IID3ComField = IID3ComField::iid;
