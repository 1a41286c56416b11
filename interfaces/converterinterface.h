// The converter component's interfaces, identifiers and result codes, shared by the component and its
// clients.
#pragma once

#include "platform/com/dispatch.h"

/// Type library "Kalvex", version 1.0.
inline constexpr GUID LIBID_Kalvex = MakeGuid("E6A219EF-650E-4FC6-8D37-BE8ACE0FDAEE");
/// The creatable class, "Kalvex.VideoConverter".
inline constexpr CLSID CLSID_CVideoConverter = MakeGuid("2CB8D922-FCB6-4C3D-BF17-EA2FBD98C7D2");

/// Output formats of SetOutputAudioFormat.
inline constexpr LONG KVX_FORMAT_MP3 = 1; // MPEG-1/2 layer III, constant bit rate
inline constexpr LONG KVX_FORMAT_WAV = 9; // RIFF WAVE, 16-bit PCM

/// Result codes of the converter besides the common ones.
inline constexpr HRESULT KVX_E_OPENFAILED = MakeHResult(0x80040300);   // not a readable local media file
inline constexpr HRESULT KVX_E_NOAUDIO = MakeHResult(0x80040301);      // no decodable audio stream
inline constexpr HRESULT KVX_E_NOTOPENED = MakeHResult(0x80040302);    // Save without an opened file
inline constexpr HRESULT KVX_E_BADFORMAT = MakeHResult(0x80040303);    // output format refused
inline constexpr HRESULT KVX_E_OUTPUTFAILED = MakeHResult(0x80040304); // output file cannot be written
inline constexpr HRESULT KVX_E_BUSY = MakeHResult(0x80040305);         // a conversion is running
inline constexpr HRESULT KVX_E_NOLOUDNESS = MakeHResult(0x80040306);   // no loudness was measured

/// The converter: open a media file, choose the audio format, convert on a worker thread
/// and poll the progress. Paths are wide strings.
///
/// Only local files of real media containers are read (MP4/MOV, FLV, MP3, WAV, Ogg,
/// Matroska/WebM, ADTS AAC), through the "file" protocol alone: a downloaded file can never
/// make the converter open playlists, other files or network addresses.
/// How a conversion ends, once GetTimeProcessed reports -1:
/// - completed: the output holds the whole input;
/// - failed midway (unreadable, damaged or cut-off input, a write error such as a full
///   disk): the output file is deleted, so a missing output tells the caller;
/// - ended by Close: the output holds what was converted so far, as a well-formed file
///   (no file when Close came before any sound was converted).
struct IVideoConverter : IDispatch {
    static constexpr IID iid = MakeGuid("65944E84-3390-43F2-9FE7-27E29BB4A37B");
    /// Starts converting the opened file into path and returns at once: S_OK when started;
    /// KVX_E_NOTOPENED, KVX_E_BADFORMAT, KVX_E_OUTPUTFAILED or KVX_E_BUSY when refused.
    virtual HRESULT Save(BSTR path) noexcept = 0;
    /// Probes a local media file; S_OK when it has audio that can be converted, else
    /// KVX_E_OPENFAILED or KVX_E_NOAUDIO (KVX_E_BUSY while a conversion runs).
    virtual HRESULT Open(BSTR path) noexcept = 0;
    /// Media seconds converted so far; -1 when no conversion is running (ended or closed).
    virtual HRESULT GetTimeProcessed(double* seconds) noexcept = 0;
    /// Media length of the opened file in seconds; 0 when nothing convertible is open.
    virtual HRESULT get_Duration(double* seconds) noexcept = 0;
    /// Ends a running conversion and waits for it; does nothing otherwise.
    virtual HRESULT Close() noexcept = 0;
    /// Accepted and ignored: the output is audio only.
    virtual HRESULT SetOutputVideoFormat(LONG codec, LONG width, LONG height, double frameRate,
                                         LONG bitRate) noexcept = 0;
    /// format KVX_FORMAT_MP3 or KVX_FORMAT_WAV, bit rate in bit/s (ignored for WAV),
    /// sample rate in Hz, 1 or 2 channels. E_INVALIDARG refuses the values and makes the
    /// next Save refuse as well.
    virtual HRESULT SetOutputAudioFormat(LONG format, LONG bitRate, LONG sampleRate,
                                         LONG channels) noexcept = 0;
    /// Not supported: E_NOTIMPL.
    virtual HRESULT SetTimeInterval(double start, double end) noexcept = 0;
};

/// The interface clients ask for: the operations above, then the loudness measurement,
/// appended so that callers of the members before it work as they did.
///
/// With the measurement on, a conversion also measures the loudness (EBU R128) and the
/// sample peak of the audio it writes, in the same pass; the audio itself is not changed.
struct IVideoConverter2 : IVideoConverter {
    static constexpr IID iid = MakeGuid("E3042B88-D89A-43AF-881A-7ECE17D9BFC6");
    /// Whether the conversions started from now on measure their loudness: non-zero on, 0 off
    /// (the default).
    virtual HRESULT put_MeasureLoudness(LONG measure) noexcept = 0;
    virtual HRESULT get_MeasureLoudness(LONG* measure) noexcept = 0;
    /// Integrated loudness in LUFS of the last conversion, once it has completed with the
    /// measurement on. KVX_E_NOLOUDNESS (and 0) when there is none: the measurement was off,
    /// the conversion is running, failed or was closed, or the audio was silent.
    virtual HRESULT get_Loudness(double* lufs) noexcept = 0;
    /// Sample peak of the same conversion, 1.0 being full scale; KVX_E_NOLOUDNESS as above.
    virtual HRESULT get_SamplePeak(double* peak) noexcept = 0;
};

inline constexpr const IID& IID_IVideoConverter = IVideoConverter::iid;
inline constexpr const IID& IID_IVideoConverter2 = IVideoConverter2::iid;
