// The program's settings: the product key and every value under it, each declared once
// with its stored name, type and default.
#pragma once

#include <type_traits>

#include <QString>

namespace settings {

/// The key below HKEY_CURRENT_USER that holds every setting.
inline constexpr char16_t ProductKey[] = u"SOFTWARE\\Varnelo\\Sonvale";
/// The key of the update manifest's key-record lists (values Keys and Links).
inline constexpr char16_t KeyListKey[] = u"SOFTWARE\\Varnelo\\Quillane\\Links";

/// One setting: the name it is stored under and the value a read yields while it is
/// absent. T is the type it is read and written as (QString, qint32 or bool); the store
/// (TRegedit::Read and TRegedit::Write) accepts only a value of that type.
template <typename T> struct Setting {
    using Type = T;
    /// QString is no literal type, so a text default is kept as its characters.
    using Default = std::conditional_t<std::is_same_v<T, QString>, const char16_t*, T>;

    const char16_t* name;
    Default defaultValue;

    QString Name() const { return QString::fromUtf16(name); }
    T DefaultValue() const {
        if constexpr (std::is_same_v<T, QString>) {
            return QString::fromUtf16(defaultValue);
        } else {
            return defaultValue;
        }
    }
};

/// A value of another type than T, which a setting of type T refuses.
template <typename V, typename T>
concept ForeignValue = !std::is_same_v<std::remove_cvref_t<V>, T>;

using StringValue = Setting<QString>;
using IntegerValue = Setting<qint32>;
using BoolValue = Setting<bool>;

// Main window.
/// Index of the selected preset; -1 or an index past the list selects preset 0.
inline constexpr IntegerValue Preset{u"Preset", 1};
/// True until the main window has been closed once; shows the help marker meanwhile.
inline constexpr BoolValue FirstStart{u"First", true};
inline constexpr StringValue LastOutputFolder{u"LastOutputFolder", u""};
// Options dialog.
/// Active language, 1-based position in the translation file's language list.
inline constexpr IntegerValue LanguageIndex{u"LanguageIndex", 1};
inline constexpr BoolValue AutoPaste{u"AutoPaste", false};
inline constexpr BoolValue Proxy{u"Proxy", false};
inline constexpr StringValue Address{u"Address", u""};
inline constexpr StringValue Port{u"Port", u""};
inline constexpr BoolValue YouTubeShutdown{u"YouTubeShutdown", false};
/// Take artist and title apart from a video title of the form "Artist - Title".
inline constexpr BoolValue SplitArtist{u"SplitArtist", true};
/// Skip a video whose output file of the same preset is still where the last run wrote it.
inline constexpr BoolValue SkipConverted{u"SkipConverted", false};
/// Measure each track's loudness while converting and write ReplayGain tags into MP3 files.
inline constexpr BoolValue EvenLoudness{u"EvenLoudness", false};
// Values of pages this program never shows; written back as they were loaded.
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
/// Index into the separator list "_", ".", ",", "-", " ".
inline constexpr IntegerValue SeparatingChar{u"SeparatingChar", 0};
// Update check.
/// Day of the last check that reached the manifest, in whole days since 30 December 1899.
inline constexpr IntegerValue LastUpdateCheck{u"Last", 0};
/// Minimum number of days between two update checks; 1 after a failed fetch.
inline constexpr IntegerValue UpdateCheckInterval{u"Next", 7};

} // namespace settings
