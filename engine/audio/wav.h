// Writes a clip as a 16-bit mono WAV file, for listening to and measuring the game's sounds.
#pragma once

#include <filesystem>

#include "engine/audio/audio_clip.h"

namespace bp {

// False when the file cannot be written.
bool writeWav(const AudioClip& clip, const std::filesystem::path& path);

}  // namespace bp
