/*
 * Keeps the books of a mixer without making sound. Play requests are logged and tallied per clip,
 * and a one-shot with a positive length is also held as an instance with its end time. update()
 * moves the clock and retires instances that have run out; stopping or disabling a source retires
 * its own early through the same helper. Queries read this state as of the last update().
 */
#include "engine/audio/recording_backend.h"

#include <algorithm>

namespace bp {

const RecordingBackend::Source* RecordingBackend::findSource(uint64_t id) const {
    const auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : &it->second;
}

void RecordingBackend::playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch) {
    Source& s = sources_[sourceId];
    log_.push_back({now_, sourceId, clip.name, volume, pitch, false, !s.enabled});
    Counts& c = counts_[clip.name];
    if (!s.enabled) {
        ++c.dropped;
        return;
    }
    ++c.played;
    // A 1 s clip at pitch 2 lasts 0.5 s; pitch 0 is raised to 0.05 and gives 20 s, so the divisor
    // is never zero. The log keeps the pitch as passed.
    const double length = clip.seconds() / std::clamp(pitch, 0.05f, 8.f);  // as the mixer plays it
    if (length <= 0.0) return;
    sounding_.push_back({sourceId, clip.name, now_ + length, &c});
    c.maxAtOnce = std::max(c.maxAtOnce, ++c.sounding);
}

// Instances leave sounding_ only through here, so that each one removed is also taken off its
// clip's tally.
template <class Pred>
void RecordingBackend::stopSounding(Pred&& which) {
    std::erase_if(sounding_, [&](const Instance& i) {
        if (!which(i)) return false;
        --i.counts->sounding;
        return true;
    });
}

// Counts as played even on a disabled source: the name is held, and isPlaying() hides it until the
// source is enabled. A second loop replaces the first.
void RecordingBackend::playLoop(uint64_t sourceId, const AudioClip& clip, float volume) {
    Source& s = sources_[sourceId];
    log_.push_back({now_, sourceId, clip.name, volume, 1.f, true, false});
    ++counts_[clip.name].played;
    s.loop = clip.name;
}

void RecordingBackend::stopLoop(uint64_t sourceId) {
    const auto it = sources_.find(sourceId);
    if (it != sources_.end()) it->second.loop.clear();
}

void RecordingBackend::stopSource(uint64_t sourceId) {
    stopLoop(sourceId);
    stopSounding([&](const Instance& i) { return i.sourceId == sourceId; });
}

// Disabling ends one-shots for good but leaves the loop name, so the loop counts as playing again
// once enabled.
void RecordingBackend::setSourceEnabled(uint64_t sourceId, bool enabled) {
    sources_[sourceId].enabled = enabled;
    if (!enabled) stopSounding([&](const Instance& i) { return i.sourceId == sourceId; });
}

void RecordingBackend::setSourceVolume(uint64_t sourceId, float volume) { sources_[sourceId].volume = volume; }

void RecordingBackend::update(double realDt) {
    now_ += std::max(0.0, realDt);
    stopSounding([&](const Instance& i) { return i.ends <= now_; });
}

std::vector<RecordingBackend::Play> RecordingBackend::log(uint64_t sourceId) const {
    std::vector<Play> out;
    for (const Play& p : log_)
        if (p.sourceId == sourceId) out.push_back(p);
    return out;
}

int RecordingBackend::playCount(std::string_view clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second.played;
}

int RecordingBackend::droppedCount(std::string_view clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second.dropped;
}

int RecordingBackend::soundingCount(std::string_view clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second.sounding;
}

int RecordingBackend::maxConcurrent(std::string_view clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second.maxAtOnce;
}

bool RecordingBackend::isPlaying(uint64_t sourceId, std::string_view clip) const {
    const Source* s = findSource(sourceId);
    if (!s || !s->enabled) return false;
    // Without the empty check, asking for "" would match a source that has no loop.
    if (!s->loop.empty() && s->loop == clip) return true;
    return std::any_of(sounding_.begin(), sounding_.end(),
                       [&](const Instance& i) { return i.sourceId == sourceId && i.clip == clip; });
}

std::string RecordingBackend::loopOf(uint64_t sourceId) const {
    const Source* s = findSource(sourceId);
    return s ? s->loop : std::string();
}

// An id never seen answers as a fresh Source would, and no entry is created.
bool RecordingBackend::isSourceEnabled(uint64_t sourceId) const {
    const Source* s = findSource(sourceId);
    return !s || s->enabled;
}

float RecordingBackend::sourceVolume(uint64_t sourceId) const {
    const Source* s = findSource(sourceId);
    return s ? s->volume : 1.f;
}

void RecordingBackend::clearLog() {
    log_.clear();
    // What still sounds keeps its count: it ends later and is taken off then.
    for (auto& [name, c] : counts_) c = Counts{.sounding = c.sounding};
}

}  // namespace bp
