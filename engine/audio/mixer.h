// The software mixer behind the audio device: voices per source, summed with headroom and
// peak-limited into 44100 Hz stereo. The game thread sends commands, the device's thread pulls
// mix().
//
// Levels: one-shots (the effects) and loops (the bed: music, crowd) each get a fixed share of
// full scale, the bed the smaller, so a single sound never reaches the limiter and the bed sits
// under the effects. Stacks the game makes on purpose (a goal's five net sounds) do pass the
// ceiling; the limiter then turns the whole mix down smoothly, so they still sound louder than
// one, but nothing clips.
#pragma once

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/peak_limiter.h"

namespace bp {

class Mixer final : public AudioBackend {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kMaxVoices = 96;
    // What the audio device pulls at a time (about 23 ms).
    static constexpr int kDeviceBufferFrames = 1024;
    static constexpr float kEffectsGain = 0.5f;  // -6 dB: the loudest single clip peaks at 0.45
    static constexpr float kBedGain = 0.4f;      // -8 dB
    // The limiter's ceiling, 1 dB under full scale so the device's conversions stay clear of it.
    static constexpr float kCeiling = 0.89f;
    // The limiter's look-ahead: the mix comes out this many frames (1.45 ms) after it was asked.
    static constexpr int kLatencyFrames = PeakLimiter::kLookahead;

    // Starts making every clip on other threads at once, so that by the time the first scene is
    // built (after the window and the renderer are up) there is little or nothing left to wait for.
    Mixer();
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    // Waits until every clip is made.
    void prepare() override;

    void playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch = 1.f) override;
    void playLoop(uint64_t sourceId, const AudioClip& clip, float volume) override;
    void stopLoop(uint64_t sourceId) override;
    void stopSource(uint64_t sourceId) override;
    void setSourceEnabled(uint64_t sourceId, bool enabled) override;
    void setSourceVolume(uint64_t sourceId, float volume) override;

    void setMasterVolume(float volume);

    // Fills frames of interleaved stereo (left, right). Called from the audio thread. With
    // limiterGains given, the limiter's gain on each frame is written there as well.
    void mix(float* stereoOut, int frames, float* limiterGains = nullptr);

    // Voices sounding now, one-shots and loops, enabled or not.
    int activeVoices() const;

    // The gain the limiter put on the last frame mixed: 1 when the mix fits, lower while it is
    // turning a stack down.
    float limiterGain() const;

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
    PeakLimiter limiter_{kCeiling, kSampleRate};
    std::thread preparing_;
};

}  // namespace bp
