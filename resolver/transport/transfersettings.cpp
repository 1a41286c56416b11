// Time limits of every transfer.
#include "resolver/transport/transfersettings.h"

namespace {
TransferTimeouts g_timeouts;
}

// The limits are returned by value, so a running transfer keeps its own copy.
TransferTimeouts CurrentTransferTimeouts() {
    return g_timeouts;
}

void SetTransferTimeouts(const TransferTimeouts& timeouts) {
    g_timeouts = timeouts;
}
