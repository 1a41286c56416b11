// What the conversion run works on: the main window's controls, timers and component
// objects, and the main window's answers about presets, names and settings, handed over
// once when the window is built.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class QAction;
class QLineEdit;
class QTimer;
class QTreeWidget;
class QWidget;
class TCHttpVideoDownload;
class TDownloadingInfo;
class TVideoConverter;
class TfrmProcess;

/// The four values of the converter's SetOutputAudioFormat.
struct TAudioFormat {
    std::int32_t format = 0; ///< 1 MP3, 9 WAV
    std::int32_t bitRate = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
};

/// The options that shape the files of a run, taken once when it starts.
struct TLibraryOptions {
    bool splitArtist = true;    ///< artist and title from a video title "Artist - Title"
    bool skipConverted = false; ///< skip videos whose output of the preset still exists
    bool evenLoudness = false;  ///< measure the loudness, write ReplayGain tags into MP3 files
};

struct TRunControls {
    QWidget* window = nullptr;      ///< the main window: its caption is the program's title
    QTreeWidget* lvFiles = nullptr; ///< the job list, rows carrying TDownloadingInfo records
    QLineEdit* edOutputFolder = nullptr;
    QAction* acPaste = nullptr;
    QAction* acPasteAndDownload = nullptr;
    QTimer* Timer1 = nullptr;  ///< the converter poll, 1000 ms
    QTimer* tmBatch = nullptr; ///< the step after a conversion, 50 ms, once
    TfrmProcess* frmProcess = nullptr;
    TCHttpVideoDownload* video = nullptr; ///< CHttpVideoDownload1
    TVideoConverter* converter = nullptr;
    /// The address analysis ignores list progress while the run fetches a list cover.
    bool* listCoverBusy = nullptr;

    /// The selected preset, read at the moment of use: stream variant, converter values and
    /// extension (".mp3" or ".wav").
    std::function<std::int32_t()> streamVariant;
    std::function<TAudioFormat()> audioFormat;
    std::function<QString()> presetExtension;
    /// The cleaning rule for titles that become names and tags.
    std::function<QString(const QString& text)> makeSafeFileName;
    /// The output path of one job from the output-folder text; "" when the list's subfolder
    /// cannot be created (the user has been told).
    std::function<QString(const QString& folder, const TDownloadingInfo& record)> outputPath;
    /// Whether the options ask to switch the computer off after a run without failures.
    std::function<bool()> shutdownChecked;
    /// Stores the main window's settings (before switching the computer off).
    std::function<void()> saveMainSettings;
    /// The options dialog's library options; the defaults when not given.
    std::function<TLibraryOptions()> libraryOptions;
};
