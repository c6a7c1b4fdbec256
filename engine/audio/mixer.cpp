/*
 * Commands edit a list of voices and a table of per-source settings, and mix() turns both into
 * sound. The two sides share that state under one mutex; source(), addVoice() and eraseVoices()
 * take no lock themselves, so their callers must already hold it. A voice keeps its own read
 * position, which mix() advances until a one-shot runs out. Voices point at their clips, so a clip
 * must outlive them.
 */
#include "engine/audio/mixer.h"

#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>

namespace bp {
namespace {

constexpr int kChunk = 2048;

}  // namespace

Mixer::Mixer() {
    voices_.reserve(kMaxVoices);
    scratch_.resize(kChunk);
    if (!ClipLibrary::shared().prepared()) preparing_ = std::thread([] { ClipLibrary::shared().prepare(); });
}

Mixer::~Mixer() {
    // Destroying a std::thread that is still joinable ends the program.
    if (preparing_.joinable()) preparing_.join();
}

void Mixer::prepare() {
    if (preparing_.joinable()) preparing_.join();
    ClipLibrary::shared().prepare();
}

Mixer::Source& Mixer::source(uint64_t id) { return sources_[id]; }

void Mixer::addVoice(const Voice& v) {
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // Full: the oldest one-shot makes room. Voices are kept in the order they started.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return !x.loop; });
        // Loops are not evicted, so when they fill the list the new voice is dropped.
        if (oldest == voices_.end()) return;
        voices_.erase(oldest);
    }
    voices_.push_back(v);
}

void Mixer::eraseVoices(uint64_t sourceId, bool oneShots, bool loops) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source == sourceId && (v.loop ? loops : oneShots); });
}

void Mixer::playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch) {
    // mix() works out size - 1 and reads s[0], so an empty clip must not get in.
    if (clip.samples.empty() || clip.sampleRate <= 0) return;
    std::lock_guard lock(mutex_);
    if (!source(sourceId).enabled) return;
    // A 22050 Hz clip at pitch 2 steps 0.5 * 2 = 1 clip sample per output frame. The lower clamp
    // keeps the step above zero, so the voice does end.
    const double step = static_cast<double>(clip.sampleRate) / kSampleRate * std::clamp(pitch, 0.05f, 8.f);
    addVoice({&clip, 0.0, step, std::max(0.f, volume), sourceId, false});
}

void Mixer::playLoop(uint64_t sourceId, const AudioClip& clip, float volume) {
    if (clip.samples.empty() || clip.sampleRate <= 0) return;
    std::lock_guard lock(mutex_);
    // Creates the entry if needed, since mix() skips voices whose source is not in the table. A
    // disabled source still takes the loop, which waits silently.
    source(sourceId);
    eraseVoices(sourceId, false, true);
    addVoice({&clip, 0.0, static_cast<double>(clip.sampleRate) / kSampleRate, std::max(0.f, volume), sourceId, true});
}

void Mixer::stopLoop(uint64_t sourceId) {
    std::lock_guard lock(mutex_);
    eraseVoices(sourceId, false, true);
}

void Mixer::stopSource(uint64_t sourceId) {
    std::lock_guard lock(mutex_);
    eraseVoices(sourceId, true, true);
}

void Mixer::setSourceEnabled(uint64_t sourceId, bool enabled) {
    std::lock_guard lock(mutex_);
    Source& s = source(sourceId);
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    if (!enabled) {
        eraseVoices(sourceId, true, false);
        return;
    }
    // Voices of a disabled source do not advance, so without this a loop would resume midway
    // instead of at its top.
    for (Voice& v : voices_)
        if (v.source == sourceId && v.loop) v.position = 0.0;
}

void Mixer::setSourceVolume(uint64_t sourceId, float volume) {
    std::lock_guard lock(mutex_);
    source(sourceId).volume = std::max(0.f, volume);
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::max(0.f, volume);
}

int Mixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

float Mixer::limiterGain() const {
    std::lock_guard lock(mutex_);
    return limiter_.gain();
}

void Mixer::mix(float* stereoOut, int frames, float* limiterGains) {
    std::lock_guard lock(mutex_);
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        float* acc = scratch_.data();
        std::fill(acc, acc + n, 0.f);
        for (Voice& v : voices_) {
            const auto it = sources_.find(v.source);
            if (it == sources_.end() || !it->second.enabled) continue;
            const float gain = v.volume * it->second.volume * master_ * (v.loop ? kBedGain : kEffectsGain);
            const float* s = v.clip->samples.data();
            const auto size = static_cast<double>(v.clip->samples.size());
            const size_t last = v.clip->samples.size() - 1;
            for (int i = 0; i < n; ++i) {
                if (v.position >= size) {
                    if (!v.loop) break;
                    // Subtracting the size instead of zeroing keeps the fraction, so the loop does
                    // not drift.
                    v.position -= size;
                }
                const auto k = static_cast<size_t>(v.position);
                const auto frac = static_cast<float>(v.position - static_cast<double>(k));
                const float a = s[k];
                // At position 9.25 of a 10-sample loop the result is three quarters s[9] and one
                // quarter s[0]; a one-shot blends towards zero there.
                const float b = k < last ? s[k + 1] : (v.loop ? s[0] : 0.f);
                acc[i] += gain * (a + (b - a) * frac);
                v.position += v.step;
            }
        }
        std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.clip->samples.size()); });
        // Runs even when no voice sounds, because earlier input is still in the limiter's delay
        // line.
        limiter_.process(acc, n, limiterGains);
        if (limiterGains) limiterGains += n;
        for (int i = 0; i < n; ++i) {
            stereoOut[2 * i] = acc[i];
            stereoOut[2 * i + 1] = acc[i];
        }
        stereoOut += 2 * n;
        frames -= n;
    }
}

}  // namespace bp
