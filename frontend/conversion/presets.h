// The five output presets: stream variant, converter format and extension of each, and
// the drop-down list that offers them.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

class QComboBox;
class TLangTranslator;
class TRegedit;

/// One preset. Its position in the list is its identity.
struct TPreset {
    std::int32_t
        streamVariant;    ///< put_videoFileCurrent before resolving: 4 the "&fmt=34" encoding, 0 the default
    std::int32_t format;  ///< converter output format: 1 MP3, 9 WAV
    std::int32_t bitRate; ///< bit/s; 0 for WAV
    std::int32_t sampleRate;   ///< Hz
    std::int32_t channels;     ///< 1 or 2
    const char16_t* extension; ///< ".mp3" or ".wav"
};

inline constexpr int PresetCount = 5;
inline constexpr int WavPresetPosition = 4;

/// The preset table in list order.
extern const std::array<TPreset, PresetCount> Presets;

/// The label of the preset at position, built from the shared texts of the active language:
/// "MP3 - " + quality word + " (256 Kbps, " + channel word + ")", "WAV - " + word + " (" + channel word +
/// ")".
QString PresetLabel(int position, const TLangTranslator& shared);

/// Fills the list with the five presets (each item carrying its stream variant as an
/// integer) and selects the stored "Preset": 1 when absent, 0 when it is negative or not
/// below the number of presets. A selection made since the last save is replaced.
void FillPresets(QComboBox* cbPresets, TRegedit& store, const TLangTranslator& shared);

/// ".wav" when the WAV preset is selected, ".mp3" otherwise.
QString PresetExtension(const QComboBox* cbPresets);

/// The stream variant attached to the selected item.
std::int32_t SelectedStreamVariant(const QComboBox* cbPresets);
