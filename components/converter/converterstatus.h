// Outcomes of the conversion engine's calls, mapped to result codes by the component.
#pragma once

#include <string>

enum class ConverterStatus {
    Ok,
    CannotOpen,   // not a readable local media file of an accepted container
    NoAudio,      // no audio stream that can be decoded
    NotOpened,    // nothing opened to convert
    BadFormat,    // the output format cannot be written
    OutputFailed, // the output file cannot be created
    Busy,         // a conversion is running
};

/// How a conversion ended.
enum class ConversionOutcome {
    None,      // no conversion has ended yet
    Completed, // the whole input was converted
    Cancelled, // Close stopped it; the output holds what was converted, properly finished
    Failed,    // reading, decoding or writing failed; the output file was removed
};

/// A status with the reason behind it, for diagnostics.
struct ConverterResult {
    ConverterStatus status = ConverterStatus::Ok;
    std::string reason;

    bool Ok() const { return status == ConverterStatus::Ok; }
};
