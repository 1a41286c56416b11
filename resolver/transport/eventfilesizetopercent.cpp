// Maps a byte position onto a range and forwards it.
#include "resolver/transport/eventfilesizetopercent.h"

#include <algorithm>
#include <limits>

void CEventFileSizeToPercent::Fire(std::int32_t value, std::int16_t* cancel) {
    if (!m_pTarget)
        return;
    std::int64_t mapped = m_nMin;
    if (m_nTotal > 0) {
        mapped = std::int64_t{m_nMin} +
                 (std::int64_t{m_nMax} - std::int64_t{m_nMin}) * std::int64_t{value} / std::int64_t{m_nTotal};
    }
    // Only a position beyond the total can leave the 32-bit range; keep it representable.
    mapped = std::clamp<std::int64_t>(mapped, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max());
    m_pTarget->Fire(static_cast<std::int32_t>(mapped), cancel);
}
