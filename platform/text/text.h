// Wide (UTF-16) text and the conversions between it, UTF-8 and the "ANSI code page".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The wide string type of both deliverables: UTF-16 code units.
using WideString = std::u16string;
using WideStringView = std::u16string_view;

/// Code page identifiers. On this platform the ANSI code page is the character set of
/// the current locale (UTF-8 under a UTF-8 locale, ASCII under LANG=C); the process
/// and the thread code page are the same.
using CodePage = unsigned;
inline constexpr CodePage CP_ACP = 0;
inline constexpr CodePage CP_THREAD_ACP = 3;
inline constexpr CodePage CP_UTF8 = 65001;

/// UTF-8 to UTF-16. Invalid or truncated sequences become U+FFFD each.
WideString Utf8ToWide(std::string_view utf8);

/// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string WideToUtf8(WideStringView wide);

/// Narrow text in the given code page to UTF-16; bytes the code page cannot decode
/// become U+FFFD.
WideString NarrowToWide(std::string_view narrow, CodePage codePage = CP_ACP);

/// UTF-16 to narrow text in the given code page; characters it cannot express become '?'.
std::string WideToNarrow(WideStringView wide, CodePage codePage = CP_ACP);

/// The name of the character set the ANSI code page stands for right now ("UTF-8", "ANSI_X3.4-1968", ...).
std::string AnsiCharsetName();
