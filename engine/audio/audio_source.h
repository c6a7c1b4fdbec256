// An audio source on a scene object: one-shots that add up when stacked, and one looping clip
// (music, crowd). Switching the source off (disabling it or deactivating its object) silences it.
#pragma once
#include "engine/core/component.h"

#include <string>
#include <string_view>

namespace bp {

class AudioSource : public Cloneable<AudioSource> {
public:
    std::string clip;          // what play() plays
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;

    void playOneShot(std::string_view clipName, float volumeScale = 1.f);
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    uint64_t sourceId() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool playing_ = false;
    bool startedOnce_ = false;
};

}  // namespace bp
