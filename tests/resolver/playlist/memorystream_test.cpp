// Tests of CMemoryStream: reading, seeking, the refused operations and its lifetime.
#include "resolver/playlist/memorystream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Made with new, so that a last Release may delete it: the pointer holds the first reference.
ComPtr<CMemoryStream> MakeStream(const void* buffer, std::uint64_t size) {
    return ComPtr<CMemoryStream>::Attach(new CMemoryStream(buffer, size));
}

// The ten bytes come out as 4, 4 and 2, and a further Read reports 0 bytes and still returns S_OK.
TEST(MemoryStream, ReadsTheBufferInPiecesThenReportsZeroBytesWithSuccess) {
    const std::string data = "0123456789";
    const auto stream = MakeStream(data.data(), data.size());
    char buffer[4] = {};
    // Starting at 99 shows that each Read overwrites the count.
    ULONG read = 99;
    ASSERT_EQ(stream->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_EQ(stream->Read(buffer, 4, &read), S_OK);
    ASSERT_EQ(stream->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    ASSERT_EQ(stream->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 0u);
}

struct SeekCase {
    std::int64_t move;
    std::uint32_t origin;
    HRESULT result;
    std::uint64_t position; // after the call
};

class MemoryStreamSeek : public testing::TestWithParam<SeekCase> {};

// Every case seeks to 4 first. The reported position starts at 12345 and is checked only when the
// seek succeeds.
TEST_P(MemoryStreamSeek, MovesFromTheNamedOriginOrRefuses) {
    const std::string data = "0123456789";
    const auto stream = MakeStream(data.data(), data.size());
    ASSERT_EQ(stream->Seek(4, STREAM_SEEK_SET, nullptr), S_OK);
    std::uint64_t reported = 12345;
    EXPECT_EQ(stream->Seek(GetParam().move, GetParam().origin, &reported), GetParam().result);
    EXPECT_EQ(stream->Position(), GetParam().position);
    if (GetParam().result == S_OK) {
        EXPECT_EQ(reported, GetParam().position);
    }
}

// From 4: SET 2 gives 2, CUR +3 gives 7, CUR -4 gives 0, END -3 on size 10 gives 7, and END 0
// gives 10. Origin 3 is none of the three, and CUR -5 would reach -1; both are refused and leave
// the position at 4.
INSTANTIATE_TEST_SUITE_P(
    Origins, MemoryStreamSeek,
    testing::Values(SeekCase{2, STREAM_SEEK_SET, S_OK, 2}, SeekCase{3, STREAM_SEEK_CUR, S_OK, 7},
                    SeekCase{-4, STREAM_SEEK_CUR, S_OK, 0}, SeekCase{-3, STREAM_SEEK_END, S_OK, 7},
                    SeekCase{0, STREAM_SEEK_END, S_OK, 10}, SeekCase{1, 3, STG_E_INVALIDFUNCTION, 4},
                    SeekCase{-5, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 4}));

// A seek to 10 on three bytes is accepted, and the Read that follows gives 0 bytes with S_OK.
TEST(MemoryStream, ReadingAfterASeekPastTheEndGivesNothing) {
    const std::string data = "abc";
    const auto stream = MakeStream(data.data(), data.size());
    ASSERT_EQ(stream->Seek(10, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[4];
    ULONG read = 7;
    EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 0u);
}

// Write succeeds but reports 0 bytes, and leaves both the source buffer and the position
// untouched.
TEST(MemoryStream, StatReportsTheSizeAndWriteChangesNothing) {
    const std::string data = "abcdef";
    const auto stream = MakeStream(data.data(), data.size());
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.cbSize, 6u);
    ULONG written = 9;
    EXPECT_EQ(stream->Write("xyz", 3, &written), S_OK);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(data, "abcdef");
    EXPECT_EQ(stream->Position(), 0u);
}

TEST(MemoryStream, OperationsThatNeedStorageAreNotImplemented) {
    const auto stream = MakeStream("x", 1);
    // Any non-null value will do here, so the test can see that Clone clears its out pointer.
    IStream* clone = reinterpret_cast<IStream*>(stream.Get());
    EXPECT_EQ(stream->SetSize(5), E_NOTIMPL);
    EXPECT_EQ(stream->CopyTo(stream.Get(), 1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
    EXPECT_EQ(stream->Revert(), E_NOTIMPL);
    EXPECT_EQ(stream->LockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream->UnlockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
    EXPECT_EQ(clone, nullptr);
}

// Each of the three successful queries adds a reference, so the Release calls count down 3, 2, 1,
// leaving the pointer's own reference for its destructor. An unknown IID gives E_NOINTERFACE and
// clears the out pointer.
TEST(MemoryStream, AnswersForItsThreeInterfacesOnly) {
    const auto stream = MakeStream("x", 1);
    void* p = nullptr;
    EXPECT_EQ(stream->QueryInterface(IUnknown::iid, &p), S_OK);
    EXPECT_EQ(stream->QueryInterface(ISequentialStream::iid, &p), S_OK);
    EXPECT_EQ(stream->QueryInterface(IStream::iid, &p), S_OK);
    EXPECT_EQ(p, static_cast<IStream*>(stream.Get()));
    EXPECT_EQ(stream->QueryInterface(MakeGuid("00000001-0000-0000-C000-000000000046"), &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // Three references were added on top of the first.
    EXPECT_EQ(stream->Release(), 3u);
    EXPECT_EQ(stream->Release(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
}

// An object made with new starts at count 1, as the AddRef result of 2 shows. The Release that
// returns 0 must delete it.
TEST(MemoryStream, AHeapObjectDeletesItselfOnItsLastRelease) {
    // AddressSanitizer reports a leak if the last Release does not delete it.
    auto* stream = new CMemoryStream("abc", 3);
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
}

} // namespace
