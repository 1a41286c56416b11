// The program's settings: the product key and every value under it with its default.
#pragma once

#include <cstdint>

namespace settings {

/// The key below HKEY_CURRENT_USER that holds every setting.
inline constexpr char16_t ProductKey[] = u"SOFTWARE\\Varnelo\\Sonvale";
/// The key of the update manifest's key-record lists (values Keys and Links).
inline constexpr char16_t KeyListKey[] = u"SOFTWARE\\Varnelo\\Quillane\\Links";

struct StringValue {
    const char16_t* name;
    const char16_t* defaultValue;
};
struct IntegerValue {
    const char16_t* name;
    std::int32_t defaultValue;
};
struct BoolValue {
    const char16_t* name;
    bool defaultValue;
};

// Main window.
inline constexpr IntegerValue Preset{u"Preset", 1};
inline constexpr BoolValue First{u"First", true};
inline constexpr StringValue LastOutputFolder{u"LastOutputFolder", u""};
// Options dialog.
inline constexpr IntegerValue LanguageIndex{u"LanguageIndex", 1};
inline constexpr BoolValue AutoPaste{u"AutoPaste", false};
inline constexpr BoolValue Proxy{u"Proxy", false};
inline constexpr StringValue Address{u"Address", u""};
inline constexpr StringValue Port{u"Port", u""};
inline constexpr BoolValue YouTubeShutdown{u"YouTubeShutdown", false};
inline constexpr BoolValue EjectAfterBurning{u"EjectAfterBurning", true};
inline constexpr BoolValue VerifyAfterBurning{u"VerifyAfterBurning", false};
inline constexpr BoolValue ConvertShutdown{u"ConvertShutdown", false};
inline constexpr BoolValue CDDBProxy{u"CDDBProxy", false};
inline constexpr StringValue CDDBAddress{u"CDDBAddress", u""};
inline constexpr StringValue CDDBPort{u"CDDBPort", u""};
inline constexpr StringValue UserName{u"UserName", u""};
inline constexpr StringValue Password{u"Password", u""};
inline constexpr StringValue CurrentDrive{u"CurrentDrive", u""};
// Output-name dialog.
inline constexpr StringValue Prefix{u"Prefix", u""};
inline constexpr BoolValue YouTubeChecked{u"YouTubeChecked", true};
inline constexpr BoolValue OriginalChecked{u"OriginalChecked", true};
inline constexpr BoolValue DateChecked{u"DateChecked", false};
inline constexpr StringValue Postfix{u"Postfix", u""};
inline constexpr IntegerValue SeparatingChar{u"SeparatingChar", 0};
// Update check.
inline constexpr IntegerValue Last{u"Last", 0};
inline constexpr IntegerValue Next{u"Next", 7};

} // namespace settings
