// The silent backend of headless runs: plays nothing, remembers everything, so tests can ask
// what was played, by which source, how loud and how many times at once. It keeps the same
// rules as the mixer (disabled sources drop plays, one loop per source) on a virtual clock.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace bp {

class RecordingBackend final : public AudioBackend {
public:
    struct Play {
        double time;  // on the backend's clock
        uint64_t sourceId;
        std::string clip;
        float volume;
        float pitch;
        bool loop;
        bool dropped;  // the source was disabled: nothing was heard
    };

    bool needsSamples() const override { return false; }
    void playOneShot(uint64_t sourceId, const AudioClip& clip, float volume, float pitch = 1.f) override;
    void playLoop(uint64_t sourceId, const AudioClip& clip, float volume) override;
    void stopLoop(uint64_t sourceId) override;
    void stopSource(uint64_t sourceId) override;
    void setSourceEnabled(uint64_t sourceId, bool enabled) override;
    void setSourceVolume(uint64_t sourceId, float volume) override;
    // Moves the clock on; one-shots whose clip has run out stop sounding.
    void update(double realDt) override;

    double now() const { return now_; }

    // Every request in the order it came, dropped ones included.
    const std::vector<Play>& log() const { return log_; }
    std::vector<Play> log(uint64_t sourceId) const;
    // Plays that were heard (one-shots and loops started), and plays a disabled source dropped.
    int playCount(std::string_view clip) const;
    int droppedCount(std::string_view clip) const;
    // One-shot instances of the clip sounding now, over all sources, and the most ever at once.
    int soundingCount(std::string_view clip) const;
    int maxConcurrent(std::string_view clip) const;
    // The source's loop or one of its one-shots is audible now.
    bool isPlaying(uint64_t sourceId, std::string_view clip) const;
    // The clip name of the source's loop, "" for none; it is held even while the source is off.
    std::string loopOf(uint64_t sourceId) const;
    bool isSourceEnabled(uint64_t sourceId) const;
    float sourceVolume(uint64_t sourceId) const;

    // Forgets the log and the counters; what is sounding keeps sounding.
    void clearLog();

private:
    struct Counts {
        int played = 0, dropped = 0, maxAtOnce = 0;
        int sounding = 0;  // instances in sounding_, kept here so a play need not count them
    };
    struct Instance {
        uint64_t sourceId;
        std::string clip;
        double ends;
        Counts* counts;  // the clip's entry in counts_ (map entries stay put)
    };
    struct Source {
        bool enabled = true;
        float volume = 1.f;
        std::string loop;
    };

    const Source* findSource(uint64_t id) const;
    template <class Pred>
    void stopSounding(Pred&& which);

    double now_ = 0.0;
    std::vector<Play> log_;
    std::vector<Instance> sounding_;
    std::map<uint64_t, Source> sources_;
    std::map<std::string, Counts, std::less<>> counts_;
};

}  // namespace bp
