// The software mixer behind the audio device: voices per source, summed and softly limited
// into 44100 Hz stereo. The game thread sends commands, the device's thread pulls mix().
#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace bp {

class Mixer final : public AudioBackend {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kMaxVoices = 96;
    // Below this the mix passes through untouched; above it, it bends smoothly towards +-1.
    static constexpr float kLimiterKnee = 0.8f;

    Mixer();

    void playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch = 1.f) override;
    void playLoop(uint64_t sourceId, const AudioClip& clip, float volume) override;
    void stopLoop(uint64_t sourceId) override;
    void stopSource(uint64_t sourceId) override;
    void setSourceEnabled(uint64_t sourceId, bool enabled) override;
    void setSourceVolume(uint64_t sourceId, float volume) override;

    void setMasterVolume(float volume);

    // Fills frames of interleaved stereo (left, right). Called from the audio thread.
    void mix(float* stereoOut, int frames);

    // Voices sounding now, one-shots and loops, enabled or not.
    int activeVoices() const;

    static float limit(float x);

private:
    struct Voice {
        const AudioClip* clip;
        double position;  // in clip samples
        double step;      // clip samples per output frame
        float volume;
        uint64_t source;
        bool loop;
    };
    struct Source {
        bool enabled = true;
        float volume = 1.f;
    };

    Source& source(uint64_t id);
    void addVoice(const Voice& v);
    void eraseVoices(uint64_t sourceId, bool oneShots, bool loops);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::unordered_map<uint64_t, Source> sources_;
    std::vector<float> scratch_;
    float master_ = 1.f;
};

}  // namespace bp
