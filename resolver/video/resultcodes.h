// The result codes of the component objects and the mapping from transfer results.
#pragma once

#include "platform/com/hresult.h"
#include "resolver/transport/transferresult.h"

/// The local file cannot be created or written (a success code: callers test for the value 1).
inline constexpr HRESULT VD_S_FILEERROR = 1;
/// The site answered with an error or without the data needed; GetErrorBox may hold its text.
inline constexpr HRESULT VD_E_SITEERROR = MakeHResult(0x80000001);
/// A request cannot be made, or a download could not be completed.
inline constexpr HRESULT VD_E_CONNECT = MakeHResult(0x80000002);
/// Not an address of the expected kind, or no video id.
inline constexpr HRESULT VD_E_BADADDRESS = MakeHResult(0x80000003);
/// A Progress handler cancelled.
inline constexpr HRESULT VD_E_CANCELLED = MakeHResult(0x80000005);
/// No stream for the selected format variant.
inline constexpr HRESULT VD_E_NOSTREAM = MakeHResult(0x80000006);

/// TR_CONNECT_FAILED -> VD_E_CONNECT, TR_CANCELLED -> VD_E_CANCELLED,
/// TR_FILE_ERROR -> VD_S_FILEERROR; any other value passes through unchanged.
HRESULT TransferResultToHResult(std::int32_t result);
