// BSTR, VARIANT and SAFEARRAY: ownership, copies, by-reference values and conversions.
#include <gtest/gtest.h>

#include "platform/com/variant.h"

namespace {

TEST(Bstr, KeepsLengthEmbeddedNulsAndReadsNullAsEmpty) {
    // The explicit length 3 keeps the NUL in the middle of u"a\0b"; the length counts it as a
    // character.
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(BstrView(text), std::u16string_view(u"a\0b", 3));
    // A terminating NUL is stored after the counted characters, so text[3] can be read.
    EXPECT_EQ(text[3], u'\0');
    SysFreeString(text);

    // A null BSTR reads as an empty string of length 0, allocating from a null source returns
    // null, and freeing null is accepted.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(BstrView(nullptr).empty());
    EXPECT_EQ(SysAllocString(static_cast<const OLECHAR*>(nullptr)), nullptr);
    SysFreeString(nullptr);
}

TEST(Bstr, OwnerCopiesAndMoves) {
    // Copying allocates a second buffer with the same text, so the pointers differ; moving leaves
    // the source holding null.
    Bstr a(u"Gr\u00FC\u00DFe");
    Bstr b = a;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(b.View(), u"Gr\u00FC\u00DFe");
    Bstr c = std::move(a);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(c.Str(), u"Gr\u00FC\u00DFe");
}

TEST(Variant, CopyDuplicatesBstrAndClearFreesIt) {
    Variant source;
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"title");
    Variant copy;
    // VariantCopy duplicates the BSTR rather than sharing the pointer, so each variant frees its
    // own string.
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(BstrView(copy.bstrVal), u"title");
    VariantClear(&copy);
    // VariantClear frees the string and resets the type to VT_EMPTY.
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(Variant, BytesBecomeAByteArrayFromIndexZero) {
    const std::uint8_t picture[3] = {0xFF, 0xD8, 0xFF};
    // With count 3 and with count 0, the lower bound is 0 and the upper bound is count - 1, so an
    // empty array has upper bound -1. low and high start at different sentinels, so a bound that
    // is never written shows up. memcmp with count 0 compares nothing.
    for (const std::size_t count : {std::size_t{3}, std::size_t{0}}) {
        Variant value;
        ASSERT_EQ(MakeByteArrayVariant(picture, count, &value), S_OK);
        ASSERT_EQ(value.vt, VT_ARRAY | VT_UI1);
        LONG low = -1, high = -2;
        SafeArrayGetLBound(value.parray, 1, &low);
        SafeArrayGetUBound(value.parray, 1, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, static_cast<LONG>(count) - 1);
        EXPECT_EQ(std::memcmp(value.parray->pvData, picture, count), 0);
    }
}

TEST(Variant, ByteArrayRoundTripsThroughCopy) {
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(bytes, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes, &data), S_OK);
    const std::uint8_t picture[4] = {0xFF, 0xD8, 0xFF, 0xE0};
    std::memcpy(data, picture, 4);
    // While SafeArrayAccessData holds the lock, destroying the array is refused and the array
    // stays usable; SafeArrayUnaccessData releases the lock.
    EXPECT_EQ(SafeArrayDestroy(bytes), DISP_E_ARRAYISLOCKED) << "a locked array must not be freed";
    SafeArrayUnaccessData(bytes);

    Variant original;
    original.vt = VT_ARRAY | VT_UI1;
    original.parray = bytes;
    // Copying a Variant that holds an array creates a second array with the same bounds (0..3) and
    // the same bytes.
    Variant copy = original;
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    ASSERT_NE(copy.parray, original.parray);
    LONG low = -1, high = -1;
    SafeArrayGetLBound(copy.parray, 1, &low);
    SafeArrayGetUBound(copy.parray, 1, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3);
    EXPECT_EQ(std::memcmp(copy.parray->pvData, picture, 4), 0);
}

TEST(SafeArray, BstrAndVariantElementsAreCopiedInAndOut) {
    // Lower bound 1 and two elements, so the valid indices are 1 and 2, and index 3 returns
    // DISP_E_BADINDEX.
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 1, 2);
    Bstr first(u"one");
    LONG index = 1;
    // The element gets its own copy of the string, so first keeps its string. SafeArrayGetElement
    // returns a fresh copy, which the caller frees.
    ASSERT_EQ(SafeArrayPutElement(names, &index, first.Get()), S_OK);
    index = 3;
    EXPECT_EQ(SafeArrayPutElement(names, &index, first.Get()), DISP_E_BADINDEX);
    index = 1;
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(names, &index, &out), S_OK);
    EXPECT_EQ(BstrView(out), u"one");
    SysFreeString(out);

    SAFEARRAY* copy = nullptr;
    // The copy is still readable after names is destroyed, which shows that its strings were
    // duplicated and not shared.
    ASSERT_EQ(SafeArrayCopy(names, &copy), S_OK);
    SafeArrayDestroy(names);
    ASSERT_EQ(SafeArrayGetElement(copy, &index, &out), S_OK);
    EXPECT_EQ(BstrView(out), u"one");
    SysFreeString(out);
    SafeArrayDestroy(copy);

    // VARIANT elements are copied in and out the same way; the VT_I4 value 42 comes back with its
    // type.
    SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    Variant number;
    number.vt = VT_I4;
    number.lVal = 42;
    index = 0;
    ASSERT_EQ(SafeArrayPutElement(values, &index, &number), S_OK);
    Variant read;
    ASSERT_EQ(SafeArrayGetElement(values, &index, &read), S_OK);
    EXPECT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 42);
    SafeArrayDestroy(values);
}

TEST(Variant, ByReferenceValuesAreNotOwnedAndCopyIndFollowsThem) {
    std::int16_t cancel = 0;
    Variant reference;
    // VT_BYREF | VT_I2 makes piVal point at the caller's cancel, so writing through it changes
    // cancel.
    reference.vt = VT_BYREF | VT_I2;
    reference.piVal = &cancel;
    *reference.piVal = -1;
    EXPECT_EQ(cancel, -1);

    Variant value;
    // VariantCopyInd follows the reference and produces a plain VT_I2 that holds the value -1.
    ASSERT_EQ(VariantCopyInd(&value, &reference), S_OK);
    EXPECT_EQ(value.vt, VT_I2);
    EXPECT_EQ(value.iVal, -1);
    VariantClear(&reference); // must not touch cancel
    EXPECT_EQ(cancel, -1);
}

// The source value, the target type, the expected HRESULT, and the number the result must equal
// when converted to double.
struct ChangeCase {
    const char* name;
    VARIANT from;
    VARTYPE to;
    HRESULT expected;
    double value;
};

VARIANT MakeI4(LONG v) {
    VARIANT r;
    // VariantInit sets the type to VT_EMPTY before the fields are filled in, so r never carries an
    // undefined type.
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}
VARIANT MakeR8(double v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
}

class ChangeTypeTest : public ::testing::TestWithParam<ChangeCase> {};

// On success, the result is converted again to VT_R8, so that one double can check every target
// type.
TEST_P(ChangeTypeTest, ConvertsOrRefuses) {
    const auto& c = GetParam();
    Variant out;
    EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.expected);
    if (SUCCEEDED(c.expected)) {
        Variant asDouble;
        ASSERT_EQ(VariantChangeType(&asDouble, &out, 0, VT_R8), S_OK);
        EXPECT_DOUBLE_EQ(asDouble.dblVal, c.value);
    }
}

// 2.5 to VT_I4 gives 2 because halves round to even. 40000 exceeds the VT_I2 maximum of 32767, so
// it overflows. 5 to VT_BOOL becomes true, which reads back as -1. -1 cannot fit an unsigned byte,
// so it overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTypeTest,
    ::testing::Values(ChangeCase{"i4_to_r8", MakeI4(7), VT_R8, S_OK, 7},
                      ChangeCase{"r8_rounds_half_even", MakeR8(2.5), VT_I4, S_OK, 2},
                      ChangeCase{"i4_to_i2_overflow", MakeI4(40000), VT_I2, DISP_E_OVERFLOW, 0},
                      ChangeCase{"i4_to_bool", MakeI4(5), VT_BOOL, S_OK, -1},
                      ChangeCase{"r8_to_ui1_negative", MakeR8(-1), VT_UI1, DISP_E_OVERFLOW, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeType, ParsesAndFormatsText) {
    Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u" 123 ");
    Variant number;
    // Surrounding spaces are accepted: " 123 " parses as 123.
    ASSERT_EQ(VariantChangeType(&number, &text, 0, VT_I4), S_OK);
    EXPECT_EQ(number.lVal, 123);

    Variant bad;
    bad.vt = VT_BSTR;
    bad.bstrVal = SysAllocString(u"12abc");
    // Trailing letters are refused. The formatting step below still reads 123, so the refused
    // conversion left number as it was.
    EXPECT_EQ(VariantChangeType(&number, &bad, 0, VT_I4), DISP_E_TYPEMISMATCH);

    Variant back;
    ASSERT_EQ(VariantChangeType(&back, &number, 0, VT_BSTR), S_OK);
    // Formatting writes the number back without the spaces that came in.
    EXPECT_EQ(BstrView(back.bstrVal), u"123");
}

} // namespace
