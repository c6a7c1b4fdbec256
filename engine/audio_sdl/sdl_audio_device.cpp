/*
 * Connects the mixer to SDL's output: open() sets up the audio subsystem if needed, opens a device
 * and unpauses it, after which SDL calls pull() for each buffer. The object remembers whether it
 * started the subsystem, so it shuts down only what it began.
 */
#include "engine/audio_sdl/sdl_audio_device.h"

#include <SDL.h>

namespace bp {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(Mixer& mixer, std::string* why) {
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(mixer));
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (why) *why = SDL_GetError();
            return nullptr;
        }
        dev->ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Mixer::kDeviceBufferFrames;  // short enough that a kick lands with the picture
    want.callback = &SdlAudioDevice::pull;
    want.userdata = dev.get();
    // No changes allowed: SDL converts to whatever the hardware wants, the mixer always
    // produces exactly this.
    dev->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (dev->device_ == 0) {
        // Copied before the subsystem is shut down, since later SDL calls may change the error
        // text.
        std::string reason = SDL_GetError();
        if (dev->ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Cleared so the destructor, which runs on return, does not quit the subsystem a second
        // time.
        dev->ownsSubsystem_ = false;
        if (why) *why = reason;
        return nullptr;
    }
    dev->rate_ = got.freq;
    dev->frames_ = got.samples;
    // SDL opens devices paused; the callback gets going only from here.
    SDL_PauseAudioDevice(dev->device_, 0);
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::pull(void* self, uint8_t* stream, int bytes) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    // A frame is two floats, so 4096 bytes ask for 512 frames.
    dev->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::string noAudioDeviceMessage(const std::string& why) {
    return "No audio device: the game runs silent (" + why + ")";
}

}  // namespace bp
