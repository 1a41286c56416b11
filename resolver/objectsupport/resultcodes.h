// The mapping from transfer results to the result codes of the component objects.
#pragma once

#include "interfaces/vidrakeinterfaces.h"
#include "resolver/transport/transferresult.h"

/// TR_CONNECT_FAILED -> VD_E_CONNECT, TR_CANCELLED -> VD_E_CANCELLED,
/// TR_FILE_ERROR -> VD_S_FILEERROR; any other value passes through unchanged.
HRESULT TransferResultToHResult(std::int32_t result);
