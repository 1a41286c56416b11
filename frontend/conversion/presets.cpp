// The preset table and the list that offers it.
#include "frontend/conversion/presets.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "frontend/i18n/langdispatcher.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/settings/regedit.h"
#include "packages/wrappers/converterinterface.h"

const std::array<TPreset, PresetCount> Presets{{
    {4, KVX_FORMAT_MP3, 256000, 48000, 2, u".mp3"},
    {4, KVX_FORMAT_MP3, 192000, 48000, 2, u".mp3"},
    {4, KVX_FORMAT_MP3, 128000, 44100, 2, u".mp3"},
    {0, KVX_FORMAT_MP3, 64000, 22050, 1, u".mp3"},
    {4, KVX_FORMAT_WAV, 0, 44100, 2, u".wav"},
}};

namespace {

// Each label's quality word and channel word, by key of the shared table.
struct LabelKeys {
    const char* quality;
    const char* channels;
};
constexpr std::array<LabelKeys, PresetCount> Keys{{
    {"IDS_136", "IDS_90"},
    {"IDS_137", "IDS_90"},
    {"IDS_134", "IDS_90"},
    {"IDS_135", "IDS_91"},
    {"IDS_138", "IDS_90"},
}};

} // namespace

QString PresetLabel(int position, const TLangTranslator& shared) {
    const TPreset& preset = Presets.at(static_cast<std::size_t>(position));
    const LabelKeys& keys = Keys.at(static_cast<std::size_t>(position));
    const QString quality = shared.LookupText(QString::fromLatin1(keys.quality));
    const QString channels = shared.LookupText(QString::fromLatin1(keys.channels));
    if (preset.format == KVX_FORMAT_WAV) {
        return QStringLiteral("WAV - %1 (%2)").arg(quality, channels);
    }
    return QStringLiteral("MP3 - %1 (%2 Kbps, %3)").arg(quality).arg(preset.bitRate / 1000).arg(channels);
}

void FillPresets(QComboBox* cbPresets, TRegedit& store, const TLangTranslator& shared) {
    const QSignalBlocker bulkUpdate(cbPresets);
    cbPresets->clear();
    for (int position = 0; position < PresetCount; ++position) {
        cbPresets->addItem(PresetLabel(position, shared),
                           Presets[static_cast<std::size_t>(position)].streamVariant);
    }
    qint32 stored = store.Read(settings::Preset);
    // -1 and any other negative number (only a hand-edited store has those) select the
    // first preset: a list without a selection would leave the run without a variant.
    if (stored < 0 || stored >= cbPresets->count()) {
        stored = 0;
    }
    cbPresets->setCurrentIndex(stored);
}

QString PresetExtension(const QComboBox* cbPresets) {
    return cbPresets->currentIndex() == WavPresetPosition ? QStringLiteral(".wav") : QStringLiteral(".mp3");
}

std::int32_t SelectedStreamVariant(const QComboBox* cbPresets) {
    return cbPresets->currentData().toInt();
}
