// A sound as the game plays it: mono float samples at a sample rate, shared by every voice that
// plays it, so a clip must outlive its playback (library clips live as long as the program).
#pragma once

#include <string>
#include <vector>

namespace bp {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    // The length in samples of a clip known by its name and length alone (`samples` left empty):
    // what a backend that never plays sound is handed, so nothing is synthesised for it.
    size_t outlineFrames = 0;

    size_t frames() const { return samples.empty() ? outlineFrames : samples.size(); }
    float seconds() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.f;
    }
};

}  // namespace bp
