// The progress target of transfers: the component objects and the percent mapper.
#pragma once

#include <cstdint>

/// Receives progress reports from a transfer and may cancel it.
class CEventBase {
public:
    virtual ~CEventBase() = default;

    /// Reports `value`. The caller sets *cancel to 0 before the call; a non-zero value
    /// after the call stops the running transfer.
    virtual void Fire(std::int32_t value, std::int16_t* cancel) = 0;
};
