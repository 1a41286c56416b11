// Maps a byte position onto a range (usually 0-100) and forwards it to another target.
#pragma once

#include "resolver/transport/eventbase.h"

class CEventFileSizeToPercent : public CEventBase {
public:
    /// Reports `min` at position 0 and `max` at position `total`; a total below 1 means
    /// unknown, and then `min` is reported throughout. The target is not owned.
    CEventFileSizeToPercent(std::int32_t min, std::int32_t max, std::int32_t total, CEventBase* target)
        : m_nMin(min), m_nMax(max), m_nTotal(total), m_pTarget(target) {}

    /// Forwards min + (max - min) * value / total (truncated toward zero) with the same
    /// cancel pointer. The product is formed in 64 bits, so positions beyond 21 MB map
    /// correctly.
    void Fire(std::int32_t value, std::int16_t* cancel) override;

    std::int32_t m_nMin;
    std::int32_t m_nMax;
    std::int32_t m_nTotal;
    CEventBase* m_pTarget;
};
