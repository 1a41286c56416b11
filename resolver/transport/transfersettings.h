// Time limits of every transfer: how long to wait for a connection, for the next byte,
// and between reconnect attempts, and how often a waiting transfer reports progress again.
#pragma once

#include <cstdint>

struct TransferTimeouts {
    /// Longest wait for a TCP connection (the proxy's, when one is used).
    std::int32_t connectMilliseconds = 60000;
    /// A response that delivers no byte for this long ends: Open fails or Read ends the body.
    std::int32_t stallSeconds = 60;
    /// Pause between two failed reconnect attempts of a download.
    std::int32_t reconnectPauseMilliseconds = 500;
};

/// Longest time a waiting transfer (connecting, waiting for headers or body bytes, pausing
/// between reconnect attempts) goes without reporting progress again: a handler that pumps
/// its messages and may cancel must keep being called.
inline constexpr std::int32_t ProgressRepeatMilliseconds = 200;

/// Redirects followed for one request before it fails.
inline constexpr long MaxRedirects = 10;

/// The limits in force (the defaults above unless changed).
TransferTimeouts CurrentTransferTimeouts();

/// Changes the limits for all later transfers; tests shorten them so that a dead server
/// is detected in seconds. Not synchronised: call it while no transfer runs.
void SetTransferTimeouts(const TransferTimeouts& timeouts);
