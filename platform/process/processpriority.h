// The priority class of the program's own process, mapped onto the scheduler's nice values.
#pragma once

#include <cstdint>

/// Priority classes, with the numbers the program's callers know them by.
inline constexpr std::uint32_t IDLE_PRIORITY_CLASS = 0x40;
inline constexpr std::uint32_t BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
inline constexpr std::uint32_t NORMAL_PRIORITY_CLASS = 0x20;
inline constexpr std::uint32_t ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;
inline constexpr std::uint32_t HIGH_PRIORITY_CLASS = 0x80;

/// The nice value a class stands for: idle 19, below normal 5, normal 0, above normal -5,
/// high -10; nothing (false) for a number that is no class.
bool NiceValueOfPriorityClass(std::uint32_t priorityClass, int* nice);

/// The class whose nice value is nearest at or above nice (nice 3 is below normal,
/// nice 19 idle, nice -20 high).
std::uint32_t PriorityClassOfNiceValue(int nice);

/// Gives every thread of the process the nice value of the class; threads started later
/// inherit it from the thread that starts them. False when the number is no class or
/// the system refused (raising the priority needs a privilege an ordinary user lacks);
/// a refusal changes nothing.
bool SetProcessPriorityClass(std::uint32_t priorityClass);

/// The class of the calling thread's nice value.
std::uint32_t GetProcessPriorityClass();
