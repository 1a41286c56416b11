// The sounds at the end of a conversion run, played through the desktop's event sounds.
#pragma once

#include <functional>

#include <QString>

/// The sound file of a result kind: 0 success "varnelo/chimes.wav", 1 failure
/// "varnelo/information.wav" in the common data folder; "" for any other kind or when
/// there is no common data folder.
QString ResultSoundFile(int kind);

/// Plays the sound of a result kind and returns when it has ended. A missing file gives
/// the desktop's default sound ("bell"); without a sound device nothing is heard and the
/// call returns at once. True when a sound played to its end; a kind without a sound
/// plays nothing and gives false.
bool PlayResultSound(int kind);

/// Plays the sound of a result kind, as PlayResultSound does.
using TResultSoundPlayer = std::function<bool(int kind)>;
/// Replaces what PlayResultSound does (tests: which sound a run asks for, and no sound
/// system threads left behind); an empty one restores the sound system. Returns the
/// player installed before.
TResultSoundPlayer SetResultSoundPlayer(TResultSoundPlayer player);

/// What playing a file asks of the desktop's sound system: a file that exists by its name,
/// anything else as the default sound, the event "bell".
struct SoundRequest {
    QString fileName; ///< the file, when it exists
    QString eventId;  ///< "bell" when it does not
    bool operator==(const SoundRequest&) const = default;
};
SoundRequest SoundRequestFor(const QString& file);

/// Plays a sound file, or the desktop's default sound for a file that does not exist,
/// and waits for its end (at most 30 seconds). True when it played to its end.
bool PlaySoundFileSync(const QString& file);
