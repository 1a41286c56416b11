// The tag editor component through COM: the program's two tag passes through TID3ComTag,
// read back by mutagen; creation failure; frames and fields; late binding; unloading.
#include "packages/wrappers/id3comtag.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/com/runtime.h"
#include "tests/components/tageditor/tagreader.h"
#include "tests/support/componentregistration.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmedia.h"

namespace {

// The tag library's path comes from a build definition and is used for registration and the unload
// check.
const std::string kLibrary = VARNELO_TAGRELLE_LIBRARY;
const std::u16string kJapaneseTitle = u"\u6771\u4EAC\u306E\u591C"; // 東京の夜
// The UTF-8 bytes of kJapaneseTitle, as the mutagen reader reports them.
const std::string kJapaneseTitleUtf8 = "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x9C";

/// A VARIANT holding bytes as a byte array, as the program keeps pictures.
Variant ByteArray(const std::string& bytes) {
    Variant v;
    // The size is passed explicitly, so zero bytes inside the data are kept.
    MakeByteArrayVariant(bytes.data(), bytes.size(), &v);
    return v;
}

/// The program's SetPictureFrame: the frame is asked for and given its MIME type and
/// picture type even without a picture; only the data is left out then.
void SetPictureFrame(TID3ComTag& tag, const VARIANT& picture, LONG type) {
    // With true, the picture frame of this picture type is found or else created; when none comes
    // back, nothing is set.
    ComPtr<IID3ComFrame> frame = tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, type, true);
    if (!frame)
        return;
    IID3ComField* field = nullptr;
    // get_Field can return S_FALSE with a null field, so both are checked. Each raw field pointer
    // is released right after use.
    if (frame->get_Field(ID3_FIELD_DATA, &field) == S_OK && field) {
        // A VT_NULL picture leaves only the data out; the MIME type and picture type are still
        // set.
        if (picture.vt != VT_NULL)
            field->set_Binary(picture);
        field->Release();
    }
    if (frame->get_Field(ID3_FIELD_MIMETYPE, &field) == S_OK && field) {
        Bstr mime(u"image/jpg");
        field->set_Text(0, mime.Get());
        field->Release();
    }
    if (frame->get_Field(ID3_FIELD_PICTURETYPE, &field) == S_OK && field) {
        field->set_Long(type);
        field->Release();
    }
}

class ID3ComTagTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_EQ(CallRegistrationEntry(kLibrary, true), S_OK);
        // Each test tags a fresh copy of the MP3 fixture.
        m_mp3 = CopyMedia(TestMedia::Mp3, m_folder);
    }
    void TearDown() override { CoUninitialize(); }

    /// The first pass of the program: the seven text fields, then both saves.
    void WriteTextTags(const std::u16string& title) {
        // Each pass links its own object to the same file, so the second pass starts from what the
        // first one saved.
        TID3ComTag tag;
        tag.Link(Utf8ToWide(m_mp3));
        tag.set_Track(3);
        // Genre number 12 must read back as the genre Other in ID3v2 and as the byte 12 in ID3v1.
        tag.set_Genre(12);
        tag.set_Year(u"2009");
        tag.set_Title(title);
        // An empty artist must leave no TPE1 frame at all.
        tag.set_Artist(u"");
        tag.set_Album(u"Playlist Title");
        tag.set_Comment(u"http://www.varnelo.example");
        EXPECT_EQ(tag.SaveV1Tag(), S_OK);
        EXPECT_EQ(tag.SaveV2Tag(), S_OK);
    }
    /// The second pass: the two pictures, then both saves.
    void WritePictureTags(const VARIANT& videoPicture, const VARIANT& playlistPicture) {
        TID3ComTag tag;
        tag.Link(Utf8ToWide(m_mp3));
        SetPictureFrame(tag, videoPicture, 0);
        SetPictureFrame(tag, playlistPicture, 3);
        EXPECT_EQ(tag.SaveV1Tag(), S_OK);
        EXPECT_EQ(tag.SaveV2Tag(), S_OK);
    }

    TemporaryRegistry m_registry;
    TestFolder m_folder;
    std::string m_mp3;
};

TEST_F(ID3ComTagTest, TheProgramsTwoPassesLeaveTextsBothPicturesAndAnId3v1Tag) {
    // 4 escaped bytes plus the 9 letters make the explicit 13, and 2500 more bytes give 2513.
    const std::string thumbnail = std::string("\xFF\xD8\xFF\xE0thumbnail", 13) + std::string(2500, 't');
    // The literal is split so that the 'c' of cover, itself a hex digit, is not swallowed by the
    // \xE0 escape; 4 plus 5 gives 9, then 4100 more bytes.
    const std::string cover = std::string("\xFF\xD8\xFF\xE0"
                                          "cover",
                                          9) +
                              std::string(4100, 'c');
    // The same bytes go to files so that their SHA-1 can be compared with the hashes the reader
    // reports for the APIC frames.
    std::ofstream(m_folder.File("thumbnail.jpg"), std::ios::binary) << thumbnail;
    std::ofstream(m_folder.File("cover.jpg"), std::ios::binary) << cover;

    WriteTextTags(kJapaneseTitle);
    WritePictureTags(ByteArray(thumbnail), ByteArray(cover));

    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["v2.version"], "2.3.0");
    EXPECT_EQ(tags["TIT2.text"], kJapaneseTitleUtf8);
    EXPECT_EQ(tags["TALB.text"], "Playlist Title");
    // Encoding 0 shows that the plain ASCII album is not stored as Unicode.
    EXPECT_EQ(tags["TALB.encoding"], "0");
    EXPECT_EQ(tags["TYER.text"], "2009");
    EXPECT_EQ(tags["TRCK.text"], "3");
    EXPECT_EQ(tags["TCON.genres"], "Other");
    EXPECT_EQ(tags.count("TPE1.text"), 0u); // an empty artist is no field
    // The comment has an empty description, which gives the key its double dot.
    EXPECT_EQ(tags["COMM..text"], "http://www.varnelo.example");
    EXPECT_EQ(tags["APIC.0.mime"], "image/jpg");
    EXPECT_EQ(tags["APIC.0.sha1"], Sha1OfFile(m_folder.File("thumbnail.jpg")));
    EXPECT_EQ(tags["APIC.3.mime"], "image/jpg");
    EXPECT_EQ(tags["APIC.3.sha1"], Sha1OfFile(m_folder.File("cover.jpg")));
    EXPECT_EQ(tags["v1.present"], "1");
    EXPECT_EQ(tags["v1.TALB"], "Playlist Title");
    EXPECT_EQ(tags["v1.comment.track.byte"], "3");
    EXPECT_EQ(tags["v1.genre.byte"], "12");
    // Tagging must leave the 3-second audio readable.
    EXPECT_NEAR(ProbeAudio(m_mp3).duration, 3.0, 0.1);
}

TEST_F(ID3ComTagTest, TrackCountAndUserTextsGoThroughTheInterface) {
    {
        TID3ComTag tag;
        ASSERT_EQ(tag.Link(Utf8ToWide(m_mp3)), S_OK);
        EXPECT_EQ(tag.set_Track(4), S_OK);
        // Track 4 and count 12 are stored together, so TRCK reads back as 4/12.
        EXPECT_EQ(tag.set_TrackCount(12), S_OK);
        EXPECT_EQ(tag.set_UserText(u"REPLAYGAIN_TRACK_GAIN", u"-0.50 dB"), S_OK);
        // An empty description is refused and writes nothing.
        EXPECT_EQ(tag.set_UserText(u"", u"refused"), E_INVALIDARG);
        EXPECT_EQ(tag.SaveV2Tag(), S_OK);
    }
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TRCK.text"], "4/12");
    EXPECT_EQ(tags["TXXX.REPLAYGAIN_TRACK_GAIN.text"], "-0.50 dB");

    // A second object linked to the saved file reads the count and the user text back through the
    // interface.
    TID3ComTag reader;
    ASSERT_EQ(reader.Link(Utf8ToWide(m_mp3)), S_OK);
    LONG count = 0;
    ASSERT_EQ(reader.DefaultInterface()->get_TrackCount(&count), S_OK);
    EXPECT_EQ(count, 12);
    Bstr description(u"REPLAYGAIN_TRACK_GAIN");
    Bstr text;
    ASSERT_EQ(reader.DefaultInterface()->get_UserText(description.Get(), text.Put()), S_OK);
    EXPECT_EQ(text.Str(), u"-0.50 dB");
}

TEST_F(ID3ComTagTest, ASingleVideoGetsItsThumbnailAndNoEmptyCover) {
    const std::string thumbnail = std::string("\xFF\xD8\xFF\xE0only", 8) + std::string(900, 'o');
    WriteTextTags(u"Plain title");
    Variant none;
    none.vt = VT_NULL;
    // A VT_NULL cover still makes SetPictureFrame create a type-3 frame with MIME type and picture
    // type, yet the reader must find no type-3 picture.
    WritePictureTags(ByteArray(thumbnail), none);
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TIT2.text"], "Plain title");
    // 4 escaped bytes, the 4 letters and 900 more give 908 bytes.
    EXPECT_EQ(tags["APIC.0.size"], std::to_string(thumbnail.size()));
    EXPECT_EQ(tags.count("APIC.3.size"), 0u);
}

TEST_F(ID3ComTagTest, CreatingTheObjectWithoutRegistrationRaisesAnErrorNamingTheClass) {
    // With the class unregistered, Link raises EOleServerError, whose text is the result text
    // followed by the class id.
    ASSERT_EQ(CallRegistrationEntry(kLibrary, false), S_OK);
    TID3ComTag tag;
    try {
        tag.Link(Utf8ToWide(m_mp3));
        FAIL() << "no error raised";
    } catch (const EOleServerError& error) {
        EXPECT_EQ(std::string(error.what()),
                  HResultText(REGDB_E_CLASSNOTREG) + ", ClassID: {DC496F22-556E-4FD9-9C22-CE4E01CD389A}");
    }
    // After the failed creation the wrapper reports no connection.
    EXPECT_FALSE(tag.Connected());
}

TEST_F(ID3ComTagTest, FramesAndFieldsAnswerOnlyForWhatAPictureHas) {
    TID3ComTag tag;
    ASSERT_EQ(tag.Link(Utf8ToWide(m_mp3)), S_OK);
    // With false, a picture type with no frame yet gives null.
    EXPECT_FALSE(tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, 3, false)); // none yet
    EXPECT_FALSE(tag.FindFrameINT32(7, ID3_FIELD_PICTURETYPE, 3, true)); // not a picture frame
    EXPECT_FALSE(tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, 256, true)); // no such type
    ComPtr<IID3ComFrame> frame = tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, 3, true);
    ASSERT_TRUE(frame);
    IID3ComField* field = nullptr;
    // Field 1 is not offered: S_FALSE, with the output set to null.
    EXPECT_EQ(frame->get_Field(1, &field), S_FALSE); // text encoding: not offered
    EXPECT_EQ(field, nullptr);
    ASSERT_EQ(frame->get_Field(ID3_FIELD_PICTURETYPE, &field), S_OK);
    auto typeField = ComPtr<IID3ComField>::Attach(field);
    // 300 is refused as a picture type, and text is refused on that numeric field.
    EXPECT_EQ(typeField->set_Long(300), E_INVALIDARG);
    Bstr text(u"x");
    EXPECT_EQ(typeField->set_Text(0, text.Get()), E_INVALIDARG);
    ASSERT_EQ(frame->get_Field(ID3_FIELD_DATA, &field), S_OK);
    auto dataField = ComPtr<IID3ComField>::Attach(field);
    Variant notBytes;
    notBytes.vt = VT_I4;
    notBytes.lVal = 5;
    // A VARIANT that is not a byte array is refused with DISP_E_TYPEMISMATCH.
    EXPECT_EQ(dataField->set_Binary(notBytes), DISP_E_TYPEMISMATCH);
    // A byte array passed by reference, as automation callers do.
    Variant bytes = ByteArray("abc");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &bytes;
    // A by-reference VARIANT pointing at a byte array is accepted as the data itself.
    EXPECT_EQ(dataField->set_Binary(byRef), S_OK);
    Variant back;
    ASSERT_EQ(dataField->get_Binary(back.Put()), S_OK);
    ASSERT_EQ(back.vt, VT_ARRAY | VT_UI1);
    LONG upper = -1;
    SafeArrayGetUBound(back.parray, 1, &upper);
    // Three bytes give bounds 0 to 2.
    EXPECT_EQ(upper, 2);
    // The same frame is found again, with its data.
    EXPECT_TRUE(tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, 3, false));
}

TEST_F(ID3ComTagTest, BadFilesGiveResultCodesAndStayUntouched) {
    TID3ComTag tag;
    // Saving before any Link is refused.
    EXPECT_EQ(tag.SaveV2Tag(), ID3_E_NOTLINKED);
    EXPECT_EQ(tag.Link(Utf8ToWide(m_folder.File("missing.mp3"))), ID3_E_CANNOTREAD);
    const std::string page = m_folder.File("page.mp3");
    std::ofstream(page) << "<html>an error page saved under the output name</html>";
    const std::string before = FileContents(page);
    // A file that is not MPEG audio is refused; the object stays unlinked, so the later SaveV1Tag
    // is refused and the bytes are unchanged.
    EXPECT_EQ(tag.Link(Utf8ToWide(page)), ID3_E_NOTMPEG);
    tag.set_Title(u"x");
    EXPECT_EQ(tag.SaveV1Tag(), ID3_E_NOTLINKED);
    EXPECT_EQ(FileContents(page), before);

    // A video whose data happens to hold MPEG audio frame headers is no MP3 file either.
    const std::string video = CopyMedia(TestMedia::Mp4WithFrameSync, m_folder);
    const std::string videoBefore = FileContents(video);
    // The same refusal holds for the MP4 fixture that contains frame syncs.
    EXPECT_EQ(tag.Link(Utf8ToWide(video)), ID3_E_NOTMPEG);
    EXPECT_EQ(tag.SaveV2Tag(), ID3_E_NOTLINKED);
    EXPECT_EQ(FileContents(video), videoBefore);
}

TEST_F(ID3ComTagTest, LateBoundCallsFindFramesAndSetTexts) {
    TID3ComTag tag;
    IDispatch* dispatch = tag.DefaultInterface();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant result;

    Variant path;
    path.vt = VT_BSTR;
    path.bstrVal = SysAllocString(Utf8ToWide(m_mp3));
    DISPPARAMS linkArgs{&path, nullptr, 1, 0};
    // DISPID 1 is Link and takes the path as its single argument.
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &linkArgs, result.Put(),
                               nullptr, nullptr),
              S_OK);

    Variant title;
    title.vt = VT_BSTR;
    title.bstrVal = SysAllocString(kJapaneseTitle);
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must name its value with DISPID_PROPERTYPUT; DISPID 5 is the title.
    DISPPARAMS putArgs{&title, &put, 1, 1};
    ASSERT_EQ(dispatch->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &putArgs, nullptr,
                               nullptr, nullptr),
              S_OK);

    // FindFrameINT32(2, 11, 0, True): arguments travel in reverse order.
    Variant args[4];
    // rgvarg runs from last to first, so args[3] is the first argument, the frame id, and args[0]
    // is the last, the create flag.
    args[3].vt = VT_I4;
    args[3].lVal = ID3_FRAME_PICTURE;
    args[2].vt = VT_I4;
    args[2].lVal = ID3_FIELD_PICTURETYPE;
    args[1].vt = VT_I4;
    args[1].lVal = 0;
    args[0].vt = VT_BOOL;
    args[0].boolVal = VARIANT_TRUE;
    DISPPARAMS findArgs{args, nullptr, 4, 0};
    ASSERT_EQ(dispatch->Invoke(9, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &findArgs, result.Put(),
                               nullptr, nullptr),
              S_OK);
    // DISPID 9 returns the frame as VT_DISPATCH, and that object must also answer IID3ComFrame.
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ASSERT_NE(result.pdispVal, nullptr);
    ComPtr<IID3ComFrame> frame;
    EXPECT_EQ(result.pdispVal->QueryInterface(IID_IID3ComFrame, frame.PutVoid()), S_OK);

    // DISPID 11 takes no arguments, and the title read back after it shows that it wrote the ID3v2
    // tag.
    ASSERT_EQ(dispatch->Invoke(11, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result.Put(),
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(ReadTags(m_mp3)["TIT2.text"], kJapaneseTitleUtf8);
}

TEST_F(ID3ComTagTest, TheLibraryUnloadsOnlyWhenNoTagFrameOrFieldLives) {
    // This raw field pointer outlives the tag and frame, which are released when the block ends.
    IID3ComField* field = nullptr;
    {
        TID3ComTag tag;
        ASSERT_EQ(tag.Link(Utf8ToWide(m_mp3)), S_OK);
        ComPtr<IID3ComFrame> frame = tag.FindFrameINT32(ID3_FRAME_PICTURE, ID3_FIELD_PICTURETYPE, 0, true);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->get_Field(ID3_FIELD_MIMETYPE, &field), S_OK);
    }
    // The field alone keeps the library loaded and still works; only after its Release may the
    // library unload.
    EXPECT_EQ(CallCanUnloadNow(kLibrary), S_FALSE); // the field still lives
    Bstr mime(u"image/png");
    EXPECT_EQ(field->set_Text(0, mime.Get()), S_OK); // and still works on its own
    field->Release();
    EXPECT_EQ(CallCanUnloadNow(kLibrary), S_OK);
}

} // namespace
