/*
 * Turns a ReplayFile into bytes and back, refusing what breaks the limits. encodeReplay appends
 * the fields to a Writer in a fixed order and closes with a checksum over everything before it.
 * decodeReplay checks size, magic, format and checksum in that order, then walks the same fields
 * with a Reader, so a change of layout has to be made in both functions. Inputs also pass through
 * badInput, and the result grows in a local that reaches the caller only once the last byte is
 * accounted for.
 */
#include "match/replay_file.h"

#include "foundation/settings_keys.h"
#include "match/match_runner.h"
#include "match/replay_recorder.h"

#include <cmath>
#include <cstring>
#include <set>

namespace bp {

namespace {

constexpr char kMagic[8] = {'B', 'P', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr size_t kMaxBuildChars = 200;
constexpr size_t kMaxCpuChars = 32;
constexpr size_t kMaxKeyChars = 64;
// Besides bounding points, this keeps mouse coordinates within int range, as applyReplayInput
// converts them back to int.
constexpr float kMaxCoordinate = 1e6f;

// The unsigned char keeps bytes above 127 from being sign-extended before the xor; the product is
// meant to wrap modulo 2^32.
uint32_t fnv1a(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

// Refuses control characters and DEL only; bytes from 128 up pass, so UTF-8 text counts as
// printable, and so does an empty string.
bool printable(std::string_view s) {
    for (unsigned char c : s)
        if (c < ' ' || c == 127) return false;
    return true;
}

bool knownMode(std::string_view m) { return m == "cpu" || m == "single" || m == "two"; }
bool knownLaunch(std::string_view l) { return l.empty() || l == "menu"; }

bool knownKey(std::string_view key) {
    static const std::set<std::string, std::less<>> names = [] {
        std::set<std::string, std::less<>> s;
        for (auto& k : keys::allKeys()) s.insert(k.name);
        return s;
    }();
    return names.count(key) > 0;
}

// ---- Writing --------------------------------------------------------------------------------------

struct Writer {
    std::string out;
    template <class T>
    void raw(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));  // the game runs on little-endian machines only
    }
    void u8(uint8_t v) { raw(v); }
    void u16(uint16_t v) { raw(v); }
    void u32(uint32_t v) { raw(v); }
    // The length byte holds at most 255 and the cast drops anything above, so callers bound the
    // text first: encodeReplay allows 32 characters for the CPU levels and 64 for a key.
    void text8(std::string_view s) {
        u8(uint8_t(s.size()));
        out.append(s);
    }
    void text16(std::string_view s) {
        u16(uint16_t(s.size()));
        out.append(s);
    }
};

// ---- Reading --------------------------------------------------------------------------------------

struct Reader {
    std::string_view in;
    // Never passes in.size(), which keeps the subtraction in raw() and text() from wrapping below
    // zero.
    size_t at = 0;
    // Stays true once a read has run out. That read moves `at` to the end and yields zero or empty
    // text, so callers may do several reads and test this once.
    bool short_ = false;
    template <class T>
    T raw() {
        T v{};
        if (in.size() - at < sizeof(T)) {
            short_ = true;
            at = in.size();
            return v;
        }
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    uint8_t u8() { return raw<uint8_t>(); }
    uint16_t u16() { return raw<uint16_t>(); }
    uint32_t u32() { return raw<uint32_t>(); }
    std::string text(size_t n) {
        if (in.size() - at < n) {
            short_ = true;
            at = in.size();
            return {};
        }
        std::string s(in.substr(at, n));
        at += n;
        return s;
    }
};

}  // namespace

// Kind 0 is unassigned and Ad is the highest; a kind added after Ad has to move this bound or
// decodeReplay refuses it.
bool knownReplayInput(uint8_t kind) { return kind >= 1 && kind <= uint8_t(ReplayInput::Ad); }

bool replayInputHasText(ReplayInput kind) {
    return kind == ReplayInput::TypeText || kind == ReplayInput::TextInput || kind == ReplayInput::NetStatus ||
           kind == ReplayInput::Ad;
}

namespace {

// Why an input's fields make no sense for its kind, or empty.
std::string badInput(const ReplayEvent& e) {
    // The finite test is needed beside the range test, since a NaN compares false with everything
    // and would pass the latter.
    if (!std::isfinite(e.x) || !std::isfinite(e.y) || std::abs(e.x) > kMaxCoordinate || std::abs(e.y) > kMaxCoordinate)
        return "a point off any screen";
    if (!replayInputHasText(e.kind) && !e.text.empty()) return "text on an input that takes none";
    if (e.text.size() > kMaxReplayText || e.text.find('\0') != std::string::npos) return "a text too long or with a zero byte";
    switch (e.kind) {
        case ReplayInput::Kick:
            // applyReplayInput indexes the name list with this value without a test of its own, so
            // the range must hold here.
            if (e.a < 0 || size_t(e.a) >= kickOperationNames().size()) return "an unknown kick operation";
            if (e.b != 0 && e.b != 1) return "a kick neither held nor let go";
            break;
        case ReplayInput::PointerDown:
        case ReplayInput::PointerUp:
            if (e.a < 1 || e.a > 1000) return "a pointer id out of range";
            break;
        case ReplayInput::Screen:
            if (e.a < 1 || e.a > 16384 || e.b < 1 || e.b > 16384) return "a window size out of range";
            break;
        case ReplayInput::FingerDown:
            if (e.x < 0 || e.x > 1 || e.y < 0 || e.y > 1) return "a finger off the window";
            break;
        case ReplayInput::KeyDown:
            if (e.b != 0 && e.b != 1) return "a key neither pressed nor repeated";
            break;
        case ReplayInput::PadButton:
            if (e.a != 0 && e.a != 1) return "a controller side other than 0 or 1";
            // Bit 16 is the pressed flag and the low 16 bits are the button: button 3 going down
            // is 0x10003. Anything above bit 16 is refused.
            if ((e.b & ~0x1FFFF) != 0 || (e.b & 0xFFFF) > 255) return "a controller button out of range";
            break;
        case ReplayInput::PadAxis:
            // The low byte is the side and the rest the axis, so side 1 on axis 5 is 1 + 256 * 5 =
            // 1281. A negative value keeps its sign through the shift and fails the axis test.
            if ((e.a & 0xFF) > 1 || (e.a >> 8) < 0 || (e.a >> 8) > 5) return "a controller axis out of range";
            if (e.b < -32768 || e.b > 32767) return "a controller axis value out of range";
            break;
        case ReplayInput::Ad:
            // Questions as AdQuestion numbers them; a show's end is an AdCompletion, the rest yes or no.
            if (e.a < 1 || e.a > 5) return "an unknown question to the ad layer";
            if (e.b < 0 || e.b > (e.a == 5 ? 2 : 1)) return "an answer of the ad layer out of range";
            break;
        default:
            break;
    }
    return {};
}

}  // namespace

std::string encodeReplay(const ReplayFile& r) {
    if (r.build.size() > kMaxBuildChars || !knownMode(r.mode) || r.cpu.size() > kMaxCpuChars || !knownLaunch(r.launch) ||
        r.settings.size() > kMaxReplaySettings || r.frameTimes.size() > kMaxReplayFrames ||
        r.events.size() > kMaxReplayInputs)
        return {};
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.u16(ReplayFile::kFormat);
    w.text16(r.build);
    w.raw<uint64_t>(r.seed);
    w.text8(r.mode);
    w.text8(r.cpu);
    w.text8(r.launch);
    w.u16(uint16_t(r.settings.size()));
    for (auto& s : r.settings) {
        if (s.key.empty() || s.key.size() > kMaxKeyChars || s.s.size() > kMaxReplayText) return {};
        w.text8(s.key);
        w.u8(s.type);
        if (s.type == ReplaySetting::Int) w.raw<int32_t>(s.i);
        else if (s.type == ReplaySetting::Float) w.raw<float>(s.f);
        else w.text16(s.s);
    }
    // Frame times as runs of equal steps: a fixed-step run is a dozen bytes however long.
    std::vector<std::pair<uint32_t, double>> runs;
    for (double t : r.frameTimes) {
        // Compares the bits rather than the values, so each frame gets back exactly the double it
        // had. Steps of 0.02, 0.02 and 0.03 become the runs (2, 0.02) and (1, 0.03).
        if (!runs.empty() && std::memcmp(&runs.back().second, &t, sizeof t) == 0) ++runs.back().first;
        else runs.emplace_back(1, t);
    }
    w.u32(uint32_t(r.frameTimes.size()));
    w.u32(uint32_t(runs.size()));
    for (auto& [n, t] : runs) {
        w.u32(n);
        w.raw<double>(t);
    }
    w.u32(uint32_t(r.events.size()));
    for (auto& e : r.events) {
        if (e.text.size() > kMaxReplayText) return {};
        w.u32(e.frame);
        w.u8(uint8_t(e.kind));
        w.raw<int32_t>(e.a);
        w.raw<int32_t>(e.b);
        w.raw<float>(e.x);
        w.raw<float>(e.y);
        if (replayInputHasText(e.kind)) w.text16(e.text);
    }
    // The hash is taken before u32() appends, so it covers everything from the magic on but not
    // itself.
    w.u32(fnv1a(w.out));
    // Needed beside the count limits: 400000 frames of differing length would take 12 bytes each,
    // 4800000 in all, above the 4194304 allowed.
    if (w.out.size() > kMaxReplayBytes) return {};
    return std::move(w.out);
}

bool decodeReplay(std::string_view bytes, ReplayFile& out, std::string& why) {
    out = {};
    auto fail = [&](std::string reason) {
        out = {};
        why = std::move(reason);
        return false;
    };
    if (bytes.size() > kMaxReplayBytes)
        return fail("it is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB; a replay is far smaller");
    // Magic, format and checksum make 14 bytes, the least a file can have. This keeps the
    // subtraction of 4 below from wrapping and guarantees that the format can be read.
    if (bytes.size() < sizeof kMagic + 2 + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail(bytes.size() < sizeof kMagic ? "it is too short to be a replay" : "it is not a replay file");
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + body.size(), 4);

    Reader r{body};
    r.at = sizeof kMagic;
    // Tested ahead of the checksum, so a file of another format is reported as such, whatever its
    // last four bytes hold.
    const uint16_t format = r.u16();
    if (format != ReplayFile::kFormat)
        return fail("it is of replay format " + std::to_string(format) + "; this build reads format " +
                    std::to_string(ReplayFile::kFormat));
    // Damage anywhere (a cut-off download, a flipped bit) shows here before any field is trusted.
    if (fnv1a(body) != stored) return fail("it is damaged or cut short (its checksum does not match)");

    ReplayFile f;
    const uint16_t buildLen = r.u16();
    if (buildLen > kMaxBuildChars) return fail("its build name is too long");
    f.build = r.text(buildLen);
    f.seed = r.raw<uint64_t>();
    // A length that runs out reads as 0, so these calls stay harmless at the end of the data and
    // one short_ test after them covers the whole header.
    f.mode = r.text(r.u8());
    f.cpu = r.text(r.u8());
    f.launch = r.text(r.u8());
    if (r.short_) return fail("it ends in the middle of its header");
    if (!printable(f.build)) return fail("its build name is not plain text");
    if (!knownMode(f.mode)) return fail("its mode is not cpu, single or two");
    if (f.cpu.size() > kMaxCpuChars || !validCpuLevels(f.cpu)) return fail("its CPU levels are not easy, normal or hard");
    if (!knownLaunch(f.launch)) return fail("it starts its match in a way this build does not know");

    const uint16_t settings = r.u16();
    if (settings > kMaxReplaySettings) return fail("it has more settings than the game has keys");
    std::set<std::string, std::less<>> seen;
    for (uint16_t i = 0; i < settings && !r.short_; ++i) {
        ReplaySetting s;
        s.key = r.text(r.u8());
        // At the end of the data this reads 0, which is Int, so a cut-off setting leaves by the
        // short_ test below and not as an unknown type.
        const uint8_t type = r.u8();
        if (type == ReplaySetting::Int) s.i = r.raw<int32_t>();
        else if (type == ReplaySetting::Float) s.f = r.raw<float>();
        else if (type == ReplaySetting::Text) {
            const uint16_t n = r.u16();
            if (n > kMaxReplayText) return fail("a setting's text is too long");
            s.s = r.text(n);
        } else
            return fail("a setting has an unknown type");
        if (r.short_) break;
        s.type = ReplaySetting::Type(type);
        if (!knownKey(s.key)) return fail("it sets " + shortQuote(s.key) + ", which is not a key of the game");
        if (!seen.insert(s.key).second) return fail("it sets " + shortQuote(s.key) + " twice");
        if (type == ReplaySetting::Float && !std::isfinite(s.f)) return fail("a setting is not a finite number");
        if (s.s.find('\0') != std::string::npos) return fail("a setting's text has a zero byte");
        f.settings.push_back(std::move(s));
    }
    if (r.short_) return fail("it ends in the middle of its settings");

    const uint32_t frames = r.u32();
    const uint32_t runs = r.u32();
    if (r.short_) return fail("it ends before its frame times");
    if (frames == 0 || frames > kMaxReplayFrames)
        return fail("it has " + std::to_string(frames) + " frames; a replay has 1 to " + std::to_string(kMaxReplayFrames));
    // Each run covers at least one frame, so there cannot be more runs than frames.
    if (runs == 0 || runs > frames) return fail("its frame times do not add up");
    f.frameTimes.reserve(frames);
    for (uint32_t i = 0; i < runs; ++i) {
        const uint32_t n = r.u32();
        const double t = r.raw<double>();
        if (r.short_) return fail("it ends in the middle of its frame times");
        // The list never grows past `frames`, so the subtraction cannot wrap. With 10 frames
        // announced and a first run of 7, a second run of 5 is refused because only 3 are left.
        if (n == 0 || n > frames - f.frameTimes.size()) return fail("its frame times do not add up");
        if (!std::isfinite(t) || t < 0 || t > kMaxReplayFrameTime)
            return fail("a frame time is not between 0 and " + std::to_string(int(kMaxReplayFrameTime)) + " s");
        f.frameTimes.insert(f.frameTimes.end(), n, t);
    }
    // Catches runs that add up to too few, such as 7 and 2 for 10 frames.
    if (f.frameTimes.size() != frames) return fail("its frame times do not add up");

    const uint32_t events = r.u32();
    if (r.short_) return fail("it ends before its inputs");
    if (events > kMaxReplayInputs) return fail("it has more inputs than a match could take");
    // Every input is at least 21 bytes, so the count cannot promise more than the file holds.
    if (events > (body.size() - r.at) / 21) return fail("it ends in the middle of its inputs");
    f.events.reserve(events);
    for (uint32_t i = 0; i < events; ++i) {
        ReplayEvent e;
        e.frame = r.u32();
        const uint8_t kind = r.u8();
        e.a = r.raw<int32_t>();
        e.b = r.raw<int32_t>();
        e.x = r.raw<float>();
        e.y = r.raw<float>();
        if (r.short_) return fail("it ends in the middle of its inputs");
        if (!knownReplayInput(kind)) return fail("input " + std::to_string(i + 1) + " is of an unknown kind");
        e.kind = ReplayInput(kind);
        if (replayInputHasText(e.kind)) {
            const uint16_t n = r.u16();
            if (n > kMaxReplayText) return fail("input " + std::to_string(i + 1) + " has a text too long");
            e.text = r.text(n);
            if (r.short_) return fail("it ends in the middle of its inputs");
        }
        if (e.frame >= frames) return fail("input " + std::to_string(i + 1) + " comes after the last frame");
        // Equal frames are fine, as several inputs can share one. A step back is not:
        // ReplayFeed::feed stops at the first input that is not for the current frame, so one out
        // of order would hold back all that follow.
        if (!f.events.empty() && e.frame < f.events.back().frame)
            return fail("input " + std::to_string(i + 1) + " comes before the one above it");
        if (std::string bad = badInput(e); !bad.empty())
            return fail("input " + std::to_string(i + 1) + " has " + bad);
        f.events.push_back(std::move(e));
    }
    if (r.at != body.size()) return fail("it has bytes after its last input");
    // The one place where `out` is filled; every earlier return leaves it empty.
    out = std::move(f);
    why.clear();
    return true;
}

}  // namespace bp
