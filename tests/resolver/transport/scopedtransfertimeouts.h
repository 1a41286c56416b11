// Transfer time-outs changed for the life of a test, then put back.
#pragma once

#include "resolver/transport/transfersettings.h"

/// Sets the time-outs; the destructor restores those that were in force before.
class ScopedTransferTimeouts {
public:
    explicit ScopedTransferTimeouts(const TransferTimeouts& timeouts) : m_saved(CurrentTransferTimeouts()) {
        SetTransferTimeouts(timeouts);
    }
    ~ScopedTransferTimeouts() { SetTransferTimeouts(m_saved); }
    ScopedTransferTimeouts(const ScopedTransferTimeouts&) = delete;
    ScopedTransferTimeouts& operator=(const ScopedTransferTimeouts&) = delete;

    /// Against the site simulator: a stalled answer is given up after a second.
    static TransferTimeouts Quick() {
        return {.connectMilliseconds = 2000, .stallSeconds = 1, .reconnectPauseMilliseconds = 10};
    }

private:
    TransferTimeouts m_saved;
};
