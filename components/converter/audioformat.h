// The output audio format of a conversion and the checks it has to pass.
#pragma once

#include <string>

/// Container and codec of the output file.
enum class AudioContainer {
    Unknown, // a format code the converter does not write
    Mp3,     // MPEG audio layer III through LAME, constant bit rate
    Wav,     // RIFF WAVE with 16-bit PCM
};

struct CAudioFormat {
    AudioContainer container = AudioContainer::Mp3;
    int bitRate = 128000; // bit/s; not used for WAV
    int sampleRate = 44100;
    int channels = 2;

    /// Empty when the values can be written, else why not.
    std::string Problem() const;
};
