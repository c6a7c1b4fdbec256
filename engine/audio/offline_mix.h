// The game's sound, mixed into memory instead of a sound card: every command a run sends is kept
// with the moment it came (on a clock the caller gives: the engine's real time for a match), and
// render() plays them back through the very Mixer the audio device pulls, in the device's own
// buffer size, so a headless match can be listened to and measured as a player would hear it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer.h"

namespace bp {

class OfflineMix final : public AudioBackend {
public:
    // What to hear: the whole mix, or one of its two layers alone (each still through the
    // mixer's gains and limiter, as if the other were silent).
    enum class Layer { All, Bed, Effects };

    explicit OfflineMix(std::function<double()> clock);

    // Clips handed in must outlive render() (the library's live as long as the program).
    void playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch = 1.f) override;
    void playLoop(uint64_t sourceId, const AudioClip& clip, float volume) override;
    void stopLoop(uint64_t sourceId) override;
    void stopSource(uint64_t sourceId) override;
    void setSourceEnabled(uint64_t sourceId, bool enabled) override;
    void setSourceVolume(uint64_t sourceId, float volume) override;

    // Interleaved stereo at the mixer's rate, from clock 0 to `seconds`. A command reaches the
    // mixer at the first device buffer that starts at or after it, as it would on the device.
    // With limiterGains given, it gets the limiter's gain on every frame.
    std::vector<float> render(double seconds, Layer layer = Layer::All, std::vector<float>* limiterGains = nullptr) const;
    // The last moment a command came, on the clock.
    double lastCommandTime() const { return commands_.empty() ? 0.0 : commands_.back().time; }
    int commandCount() const { return static_cast<int>(commands_.size()); }

private:
    enum class Kind { OneShot, Loop, StopLoop, StopSource, Enable, Volume };
    struct Command {
        double time;
        Kind kind;
        uint64_t source;
        const AudioClip* clip;
        float volume, pitch;
        bool enabled;
    };
    void add(Command c);

    std::function<double()> clock_;
    std::vector<Command> commands_;
};

// The left channel of interleaved stereo as a 16-bit mono WAV (the mixer's two channels are the
// same); false when the file cannot be written.
bool writeStereoAsWav(const std::vector<float>& stereo, const std::filesystem::path& path);

}  // namespace bp
