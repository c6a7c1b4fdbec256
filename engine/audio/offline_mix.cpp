/*
 * Playback calls become timestamped commands in a list, and render() feeds that list to a fresh
 * Mixer, buffer by buffer. Rendering leaves the list untouched, so one recording can be rendered
 * several times, for instance once per layer. Commands hold pointers to clips, not copies of them.
 */
#include "engine/audio/offline_mix.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/wav.h"

namespace bp {

OfflineMix::OfflineMix(std::function<double()> clock) : clock_(std::move(clock)) {}

// Fills in the time, so callers pass 0 as a placeholder. An empty clock stamps 0. After a command
// at 5.0 s, one stamped 0.2 is stored as 5.0; render() walks the list once, forwards, and relies
// on this order.
void OfflineMix::add(Command c) {
    c.time = clock_ ? clock_() : 0.0;
    // A clock that went back (a new engine) must not reorder what was heard.
    if (!commands_.empty()) c.time = std::max(c.time, commands_.back().time);
    commands_.push_back(c);
}

void OfflineMix::playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch) {
    add({0, Kind::OneShot, sourceId, &clip, volume, pitch, true});
}
void OfflineMix::playLoop(uint64_t sourceId, const AudioClip& clip, float volume) {
    add({0, Kind::Loop, sourceId, &clip, volume, 1.f, true});
}
void OfflineMix::stopLoop(uint64_t sourceId) { add({0, Kind::StopLoop, sourceId, nullptr, 0, 1, true}); }
void OfflineMix::stopSource(uint64_t sourceId) { add({0, Kind::StopSource, sourceId, nullptr, 0, 1, true}); }
void OfflineMix::setSourceEnabled(uint64_t sourceId, bool enabled) {
    add({0, Kind::Enable, sourceId, nullptr, 0, 1, enabled});
}
void OfflineMix::setSourceVolume(uint64_t sourceId, float volume) {
    add({0, Kind::Volume, sourceId, nullptr, volume, 1, true});
}

std::vector<float> OfflineMix::render(double seconds, Layer layer, std::vector<float>* limiterGains) const {
    // Negative lengths count as zero and give an empty result.
    const auto frames = static_cast<size_t>(std::max(0.0, seconds) * Mixer::kSampleRate);
    std::vector<float> out(2 * frames);
    if (limiterGains) limiterGains->assign(frames, 1.f);
    Mixer mixer;
    size_t done = 0, next = 0;
    while (done < frames) {
        const double bufferStart = static_cast<double>(done) / Mixer::kSampleRate;
        // Buffers start at 0, 0.0232 and 0.0464 s, so a command at 0.030 s takes effect in the
        // third.
        for (; next < commands_.size() && commands_[next].time <= bufferStart; ++next) {
            const Command& c = commands_[next];
            switch (c.kind) {
            case Kind::OneShot:
                // Layers filter just the two play commands; stops, switches and volumes go through
                // regardless, so source state matches the full mix.
                if (layer != Layer::Bed) mixer.playOneShot(c.source, *c.clip, c.volume, c.pitch);
                break;
            case Kind::Loop:
                if (layer != Layer::Effects) mixer.playLoop(c.source, *c.clip, c.volume);
                break;
            case Kind::StopLoop: mixer.stopLoop(c.source); break;
            case Kind::StopSource: mixer.stopSource(c.source); break;
            case Kind::Enable: mixer.setSourceEnabled(c.source, c.enabled); break;
            case Kind::Volume: mixer.setSourceVolume(c.source, c.volume); break;
            }
        }
        const auto n = static_cast<int>(std::min<size_t>(Mixer::kDeviceBufferFrames, frames - done));
        // Audio is offset by two floats a frame, gains by one.
        mixer.mix(out.data() + 2 * done, n, limiterGains ? limiterGains->data() + done : nullptr);
        done += static_cast<size_t>(n);
    }
    return out;
}

bool writeStereoAsWav(const std::vector<float>& stereo, const std::filesystem::path& path) {
    AudioClip left;
    left.name = path.stem().string();
    left.sampleRate = Mixer::kSampleRate;
    left.samples.reserve(stereo.size() / 2);
    // The i + 1 test ignores an unpaired sample at the end.
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) left.samples.push_back(stereo[i]);
    return writeWav(left, path);
}

}  // namespace bp
