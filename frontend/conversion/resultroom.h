// How much room a conversion's result needs in its folder, known before it is converted.
#pragma once

#include <QtGlobal>

#include "frontend/conversion/runcontrols.h"
#include "platform/com/variant.h"

/// The bytes of seconds of audio in the format: the bit rate's share for MP3, 16-bit
/// samples for WAV; 0 for a format that is not known.
qint64 EstimatedAudioBytes(const TAudioFormat& format, double seconds);

/// The room the result needs while it is made and tagged: the audio; for MP3, whose tags
/// the tag editor writes into a copy of the whole file, the audio and pictures twice; and
/// a margin for containers, headers and estimates that fall short.
qint64 RoomNeededForResult(const TAudioFormat& format, double seconds, bool tagged, qint64 pictureBytes);

/// The bytes of a picture as the run holds it (a byte array); 0 for none.
qint64 PictureBytes(const VARIANT& picture);
