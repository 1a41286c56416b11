// The preset table: labels from the shared texts, stream variants, converter values and
// extensions by position.
#include "frontend/conversion/presets.h"

#include <QComboBox>
#include <QtTest>

#include <memory>
#include <optional>

#include "frontend/i18n/commondata.h"
#include "frontend/settings/regedit.h"
#include "interfaces/converterinterface.h"
#include "platform/registry/registry.h"
#include "tests/support/qttestmain.h"
#include "tests/support/temporaryregistry.h"

// Each test gets a fresh temporary registry and loaded translations, because FillPresets reads
// from a TRegedit store and its labels come through SharedTranslator.
class PresetsTest final : public QObject {
    Q_OBJECT

private:
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_commonData;

private Q_SLOTS:
    void init() {
        m_registry.emplace();
        m_commonData = std::make_unique<TdmCommonData>();
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
    }
    void cleanup() {
        m_commonData.reset();
        RegistryCloseConnection();
        m_registry.reset();
    }

    // One row per list position: label, stream variant, converter format, bit rate in bits per
    // second (256000 for "256 Kbps"), sample rate, channel count and extension. The WAV row has a
    // bit rate of 0.
    void eachPositionCarriesItsValues_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("extension");
        QTest::newRow("256") << 0 << "MP3 - Best quality (256 Kbps, stereo)" << 4 << 1 << 256000 << 48000 << 2
                             << ".mp3";
        QTest::newRow("192") << 1 << "MP3 - High quality (192 Kbps, stereo)" << 4 << 1 << 192000 << 48000 << 2
                             << ".mp3";
        QTest::newRow("128") << 2 << "MP3 - Standard quality (128 Kbps, stereo)" << 4 << 1 << 128000 << 44100
                             << 2 << ".mp3";
        QTest::newRow("64") << 3 << "MP3 - Small size (64 Kbps, mono)" << 0 << 1 << 64000 << 22050 << 1
                            << ".mp3";
        QTest::newRow("wav") << 4 << "WAV - Uncompressed (stereo)" << 4 << 9 << 0 << 44100 << 2 << ".wav";
    }
    void eachPositionCarriesItsValues() {
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(int, variant);
        QFETCH(int, format);
        QFETCH(int, bitRate);
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(QString, extension);
        // The list is filled against the product's settings key and must hold PresetCount items.
        // That way, a position picks the same entry in the combo box and in Presets.
        QComboBox list;
        TRegedit store(QString::fromUtf16(settings::ProductKey), HKEY_CURRENT_USER);
        FillPresets(&list, store, SharedTranslator());
        QCOMPARE(list.count(), PresetCount);
        list.setCurrentIndex(position);
        QCOMPARE(list.currentText(), label);
        // SelectedStreamVariant and PresetExtension read the current item of the list. They must
        // agree with the Presets entry at the same position, which is checked field by field
        // below.
        QCOMPARE(SelectedStreamVariant(&list), variant);
        QCOMPARE(PresetExtension(&list), extension);
        const TPreset& preset = Presets[static_cast<std::size_t>(position)];
        QCOMPARE(preset.streamVariant, variant);
        QCOMPARE(preset.format, format);
        QCOMPARE(preset.bitRate, bitRate);
        QCOMPARE(preset.sampleRate, sampleRate);
        QCOMPARE(preset.channels, channels);
        QCOMPARE(QString::fromUtf16(preset.extension), extension);
    }

    // Checks the numbers in the rows above against the converter's own format constants, for the
    // first preset and the WAV position.
    void formatsAreTheConvertersOwn() {
        QCOMPARE(Presets[0].format, KVX_FORMAT_MP3);
        QCOMPARE(Presets[WavPresetPosition].format, KVX_FORMAT_WAV);
    }
};

VARNELO_QT_TEST(PresetsTest)
#include "presets_test.moc"
