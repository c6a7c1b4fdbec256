// A match kept as the few things that decide it: the build that played it, its seed, mode and
// settings, each frame's time step and every human input with the frame it came in. The same
// build fed the same file plays the same match, so a replay file is a few kilobytes where a
// recording of poses would be megabytes.
//
// The bytes, all little-endian:
//     "BPREPLAY" u16 format
//     build: u16 length + text    seed: u64    mode: u8 length + text    cpu: u8 length + text
//     launch: u8 length + text
//     settings: u16 count, each u8 key length + key, u8 type (0 int, 1 float, 2 text) and the
//               value (i32 | f32 | u16 length + text)
//     frame times: u32 frames, u32 runs, each u32 count + f64 seconds (a headless run is one run)
//     inputs: u32 count, each u32 frame, u8 kind, i32 a, i32 b, f32 x, f32 y, and for the kinds
//             that carry text a u16 length + text
//     u32 FNV-1a of every byte before it
// Reading never trusts a length: every count is bounded, every field checked, and anything left
// over or missing refuses the whole file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

inline constexpr size_t kMaxReplayBytes = size_t(4) << 20;
inline constexpr uint32_t kMaxReplayFrames = 400000;  // over an hour at 60 frames a second
inline constexpr uint32_t kMaxReplayInputs = 150000;
inline constexpr size_t kMaxReplaySettings = 512;
inline constexpr size_t kMaxReplayText = 256;
inline constexpr double kMaxReplayFrameTime = 60.0;  // a stalled window's frame, in seconds

enum class ReplayInput : uint8_t {
    Kick = 1,         // a: index in kickOperationNames(), b: 1 hold, 0 let go
    PointerDown = 2,  // a: pointer id; x, y: the point on the virtual screen
    PointerUp = 3,    // a: pointer id
    Back = 4,         // the back key
    TypeText = 5,     // text replaces the focused field's text
    Screen = 6,       // the window is now a by b pixels
    MouseDown = 7,    // left button at window pixel x, y
    MouseUp = 8,
    MouseMoved = 9,
    FingerDown = 10,  // finger a at x, y (0..1 of the window)
    FingerUp = 11,    // finger a
    KeyDown = 12,     // a: key code; b: 1 for a key repeat
    KeyUp = 13,       // a: key code
    TextInput = 14,   // text typed into the focused field
    PadButton = 15,   // a: side (0, 1); b: button, plus 0x10000 when it went down
    PadAxis = 16,     // a: side + 256 * axis; b: value
    FocusLost = 17,   // the window lost the keyboard: every held button lets go
    NetStatus = 18,   // text: the game server's reachability as the game now reads it
    Ad = 19,          // the ad layer's answer: a the question, b the answer, text why not (AdAnswer)
};

struct ReplayEvent {
    uint32_t frame = 0;  // frames since the game scene was loaded, from 0
    ReplayInput kind = ReplayInput::Back;
    int32_t a = 0, b = 0;
    float x = 0, y = 0;
    std::string text;
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplaySetting {
    enum Type : uint8_t { Int = 0, Float = 1, Text = 2 };
    std::string key;
    Type type = Int;
    int32_t i = 0;
    float f = 0;
    std::string s;
    bool operator==(const ReplaySetting&) const = default;
};

struct ReplayFile {
    static constexpr uint16_t kFormat = 3;  // 3: the ad layer's answers are inputs
    std::string build;  // what --version prints
    uint64_t seed = 0;
    std::string mode;   // cpu, single or two
    std::string cpu;    // the CPU's level as the match ran it; empty when the game has only one
    // How the match was started once its scene was up: empty as --mode starts it, "menu" as the
    // main menu's (or the online lobby's) launcher does, with the stored flags deciding online and
    // tournament matches.
    std::string launch;
    std::vector<ReplaySetting> settings;  // the stored settings the match started with
    std::vector<double> frameTimes;       // one per frame, the real seconds it was given
    std::vector<ReplayEvent> events;      // in frame order
    bool operator==(const ReplayFile&) const = default;
};

// The bytes of a replay; empty when it would break the bounds above (a file that could not be
// read back is not worth writing).
std::string encodeReplay(const ReplayFile& replay);
// Reads what encodeReplay wrote. On anything else returns false with the reason in `why` and
// leaves `out` empty; never reads past `bytes`, never allocates beyond the bounds.
bool decodeReplay(std::string_view bytes, ReplayFile& out, std::string& why);

// Whether `kind` is an input a replay knows, and whether it carries text.
bool knownReplayInput(uint8_t kind);
bool replayInputHasText(ReplayInput kind);

}  // namespace bp
