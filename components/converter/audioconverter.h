// The conversion engine: open a file, choose the output format, convert on a worker
// thread, poll the progress, close. Used from one thread; the worker is its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "components/converter/audioformat.h"
#include "components/converter/conversionjob.h"
#include "components/converter/converterstatus.h"
#include "components/converter/inputmedia.h"

class CAudioConverter {
public:
    CAudioConverter() = default;
    /// Cancels a running conversion and waits for it.
    ~CAudioConverter();
    CAudioConverter(const CAudioConverter&) = delete;
    CAudioConverter& operator=(const CAudioConverter&) = delete;

    /// Probes path for convertible audio; replaces a file opened before. Busy while a
    /// conversion runs. On failure nothing stays open and Duration() is 0.
    ConverterResult Open(const std::string& path);
    /// Media length of the opened file in seconds; 0 with nothing open.
    double Duration() const;
    /// Sets the format of the next output. Values that cannot be written are refused and
    /// make the next Start refuse too, rather than convert into something else.
    ConverterResult SetAudioFormat(const CAudioFormat& format);
    /// Whether the conversions started from now on also measure their loudness (off at first).
    void SetMeasureLoudness(bool measure) { m_measureLoudness = measure; }
    bool MeasureLoudness() const { return m_measureLoudness; }
    /// Creates outputPath and starts converting the opened file on the worker thread.
    /// The opened file is used up by the conversion; the next one needs a new Open.
    ConverterResult Start(const std::string& outputPath);
    /// Media seconds converted so far, or -1 when no conversion is running.
    double TimeProcessed() const;
    /// Ends a running conversion and waits for the worker; changes nothing otherwise.
    void Close();

    /// How the last conversion ended (None while it runs or before the first) and why it failed.
    ConversionOutcome LastOutcome() const;
    std::string LastError() const;
    /// The loudness of the last conversion, when it completed with the measurement on and
    /// was not silent; nothing otherwise (also while it runs).
    std::optional<CLoudness> LastLoudness() const;

private:
    bool Running() const;
    /// Joins a worker that has finished, keeping its outcome.
    void CollectFinished();

    std::unique_ptr<CInputMedia> m_input;
    double m_duration = 0.0;
    CAudioFormat m_format;
    std::string m_formatProblem;
    std::unique_ptr<CConversionJob> m_job;
    std::thread m_worker;
    ConversionOutcome m_lastOutcome = ConversionOutcome::None;
    std::string m_lastError;
    bool m_measureLoudness = false;
    std::optional<CLoudness> m_lastLoudness;
};
