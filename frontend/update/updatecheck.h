// The update check. Until it is built, starting it does nothing.
#pragma once

#include <cstdint>

#include <QString>

inline void StartUpdateCheck(std::int32_t, const QString&, bool) {}
