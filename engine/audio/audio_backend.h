// Where the engine's audio sources send their sounds: the real mixer behind an audio device, or
// the silent recording backend of headless runs. Sources are plain ids chosen by the caller.
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace bp {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts the clip once on the source. One-shots never replace each other: the same clip
    // played three times at once is three voices, and they add up.
    virtual void playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch = 1.f) = 0;
    // The source's single looping clip (music, crowd); a new loop replaces the old one.
    virtual void playLoop(uint64_t sourceId, const AudioClip& clip, float volume) = 0;
    virtual void stopLoop(uint64_t sourceId) = 0;
    // Silences everything the source is playing, one-shots and loop.
    virtual void stopSource(uint64_t sourceId) = 0;
    // A disabled source is silent: its one-shots are cut, new one-shots are dropped, and its loop
    // waits to start again from the top when the source is enabled (the music toggle relies on it).
    virtual void setSourceEnabled(uint64_t sourceId, bool enabled) = 0;
    virtual void setSourceVolume(uint64_t sourceId, float volume) = 0;
    // False for a backend that only keeps account of what plays: it is handed loops by name
    // alone, so nobody synthesises a soundtrack that is never heard.
    virtual bool needsSamples() const { return true; }
    // Before a scene is built: whatever the backend will be handed is made now (every clip, for
    // one that plays samples), so that nothing is first made inside a frame's physics step,
    // behaviours or drawing: a synthesised clip there is a step of several milliseconds.
    virtual void prepare() {}
    // Once a frame, with the real frame time.
    virtual void update(double realDt) {}
};

}  // namespace bp
