/*
 * Passes a scene object's sound requests to the engine's audio backend under the object's id. The
 * backend is looked up again for each request, and nothing is sent when the object, engine or
 * backend is absent. Clips come from the shared library by name, with their samples if the backend
 * needs them and as outlines otherwise.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_backend.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

#include <unordered_map>

namespace bp {

namespace {
// A loop as a backend that never plays samples sees it: its name.
const AudioClip& namedOnly(const std::string& name) {
    // Map elements stay put when the table rehashes, so a returned reference remains good while
    // the loop plays.
    static std::unordered_map<std::string, AudioClip> clips;
    auto [it, fresh] = clips.try_emplace(name);
    if (fresh) it->second.name = name;
    return it->second;
}

AudioBackend* backendOf(const Component& c) {
    Engine* e = c.object() ? c.object()->scene().engine() : nullptr;
    return e ? e->audio : nullptr;
}
}  // namespace

uint64_t AudioSource::sourceId() const { return object() ? object()->id() : 0; }

void AudioSource::playOneShot(std::string_view name, float volumeScale) {
    if (!isLive()) return;
    AudioBackend* b = backendOf(*this);
    if (!b) return;
    // A backend that never plays sound is handed the clip's name and length: nothing is
    // synthesised for a headless match.
    const AudioClip* c = b->needsSamples() ? findClip(name) : findClipOutline(name);
    if (!c) {
        log::line("Unknown sound clip: " + std::string(name));
        return;
    }
    b->playOneShot(sourceId(), *c, volume * volumeScale, pitch);
}

void AudioSource::play() {
    if (clip.empty()) return;
    if (!loop) {
        playOneShot(clip);
        return;
    }
    // Reached by loops alone, so isPlaying() stays false after a one-shot.
    playing_ = true;
    if (!isLive()) return;
    AudioBackend* b = backendOf(*this);
    if (!b) return;
    if (!b->needsSamples()) {
        const AudioClip* outline = findClipOutline(clip);
        b->playLoop(sourceId(), outline ? *outline : namedOnly(clip), volume);
        return;
    }
    if (const AudioClip* c = findClip(clip)) b->playLoop(sourceId(), *c, volume);
}

void AudioSource::stop() {
    playing_ = false;
    if (AudioBackend* b = backendOf(*this)) b->stopSource(sourceId());
}

void AudioSource::onEnable() {
    AudioBackend* b = backendOf(*this);
    // Comes before play(), because a disabled source drops new one-shots.
    if (b) b->setSourceEnabled(sourceId(), true);
    if (playOnAwake && !startedOnce_) {
        // Later enables skip play(): the backend itself restarts a loop that was waiting.
        startedOnce_ = true;
        play();
    }
}

void AudioSource::onDisable() {
    if (AudioBackend* b = backendOf(*this)) b->setSourceEnabled(sourceId(), false);
}

void AudioSource::onDestroy() {
    if (AudioBackend* b = backendOf(*this)) b->stopSource(sourceId());
}

}  // namespace bp
