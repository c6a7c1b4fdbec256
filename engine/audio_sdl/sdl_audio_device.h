// The sound card: an SDL2 output device whose callback pulls the mixer, float stereo 44100 Hz.
// Where no device can be opened the game runs silent; the caller says so once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/mixer.h"

namespace bp {

class SdlAudioDevice {
public:
    // Opens the default output and starts it pulling from mixer, which must outlive the device.
    // nullptr when there is no device to open; *why then holds SDL's reason.
    static std::unique_ptr<SdlAudioDevice> open(Mixer& mixer, std::string* why = nullptr);
    ~SdlAudioDevice();

    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int sampleRate() const { return rate_; }
    int bufferFrames() const { return frames_; }

private:
    SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}
    static void pull(void* self, uint8_t* stream, int bytes);

    Mixer& mixer_;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
    int rate_ = 0, frames_ = 0;
};

// The one line the game logs when it has to run without sound.
std::string noAudioDeviceMessage(const std::string& why);

}  // namespace bp
