/*
 * Writes a fixed 44-byte header and then the samples, byte by byte in little-endian order whatever
 * the host's own order.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace bp {
namespace {

void put16(std::ofstream& f, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool writeWav(const AudioClip& clip, const std::filesystem::path& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const auto rate = static_cast<uint32_t>(clip.sampleRate);
    const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    f.write("RIFF", 4);
    // The bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // header, then the samples.
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, rate);
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (float s : clip.samples) {
        // NaN and infinities become silence; 1.0 maps to 32767 and -1.0 to -32767.
        const float c = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
    }
    // Flushed first, so a failed buffered write still shows in the result.
    return static_cast<bool>(f.flush());
}

}  // namespace bp
