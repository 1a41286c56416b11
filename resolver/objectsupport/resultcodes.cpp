// Mapping transfer results to component result codes.
#include "resolver/objectsupport/resultcodes.h"

HRESULT TransferResultToHResult(std::int32_t result) {
    switch (result) {
    case TR_CONNECT_FAILED:
        return VD_E_CONNECT;
    case TR_CANCELLED:
        return VD_E_CANCELLED;
    case TR_FILE_ERROR:
        return VD_S_FILEERROR;
    default:
        return result;
    }
}
