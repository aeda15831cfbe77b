#pragma once

#include <QString>
#include <functional>

namespace Sound {

// Starts playing a WAV file and returns at once; each call plays on its own,
// so two calls sound twice. Nothing happens without an audio output, or when
// the file cannot be found or played: a missing sound is never an error.
void PlayFile(const QString &path);

// Tests record what would be played instead; empty restores playing.
using Recorder = std::function<void(const QString &path)>;
void SetRecorder(Recorder recorder);

}  // namespace Sound
