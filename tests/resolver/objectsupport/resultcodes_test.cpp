// Tests of the mapping from transfer results to component result codes.
#include "resolver/objectsupport/resultcodes.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferResultToHResult, MapsEachTransferResult) {
    EXPECT_EQ(TransferResultToHResult(TR_OK), S_OK);
    EXPECT_EQ(TransferResultToHResult(TR_CONNECT_FAILED), VD_E_CONNECT);
    EXPECT_EQ(TransferResultToHResult(TR_CANCELLED), VD_E_CANCELLED);
    // The file error is the positive value 1, which the front end recognises by value.
    EXPECT_EQ(TransferResultToHResult(TR_FILE_ERROR), 1);
    EXPECT_TRUE(SUCCEEDED(TransferResultToHResult(TR_FILE_ERROR)));
    EXPECT_EQ(TransferResultToHResult(42), 42);
}

TEST(ResultCodes, HaveTheirInterfaceValues) {
    EXPECT_EQ(static_cast<std::uint32_t>(VD_E_SITEERROR), 0x80000001u);
    EXPECT_EQ(static_cast<std::uint32_t>(VD_E_CONNECT), 0x80000002u);
    EXPECT_EQ(static_cast<std::uint32_t>(VD_E_BADADDRESS), 0x80000003u);
    EXPECT_EQ(static_cast<std::uint32_t>(VD_E_CANCELLED), 0x80000005u);
    EXPECT_EQ(static_cast<std::uint32_t>(VD_E_NOSTREAM), 0x80000006u);
    for (const HRESULT failure :
         {VD_E_SITEERROR, VD_E_CONNECT, VD_E_BADADDRESS, VD_E_CANCELLED, VD_E_NOSTREAM})
        EXPECT_TRUE(FAILED(failure));
}

} // namespace
