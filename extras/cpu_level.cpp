/*
 * Turns a CPU level into its command-line word, stored number and chooser label, and back from the
 * first two. Each switch leaves one level to the return below it, which also answers a value
 * outside the enum.
 */
#include "extras/cpu_level.h"

namespace bp {

std::optional<CpuLevel> parseCpuLevel(std::string_view text) {
    if (text == "easy") return CpuLevel::Easy;
    if (text == "normal") return CpuLevel::Normal;
    if (text == "hard") return CpuLevel::Hard;
    return std::nullopt;
}

std::string_view formatCpuLevel(CpuLevel level) {
    switch (level) {
    case CpuLevel::Easy: return "easy";
    case CpuLevel::Hard: return "hard";
    case CpuLevel::Normal: break;
    }
    return "normal";
}

std::string_view cpuLevelLabel(CpuLevel level) {
    switch (level) {
    case CpuLevel::Easy: return "EASY";
    case CpuLevel::Hard: return "HARD";
    case CpuLevel::Normal: break;
    }
    return "NORMAL";
}

CpuLevel cpuLevelFromStored(int stored) {
    if (stored == 1) return CpuLevel::Easy;
    if (stored == 2) return CpuLevel::Hard;
    return CpuLevel::Normal;
}

// The enum's own numbers are stored, so renumbering CpuLevel would change what earlier saves mean.
int storedCpuLevel(CpuLevel level) { return int(level); }

// The ring is spelt out because the numbers do not follow it: adding 1 to Normal (0) would give
// Easy (1), not Hard.
CpuLevel nextCpuLevel(CpuLevel level) {
    switch (level) {
    case CpuLevel::Easy: return CpuLevel::Normal;
    case CpuLevel::Normal: return CpuLevel::Hard;
    case CpuLevel::Hard: break;
    }
    return CpuLevel::Easy;
}

CpuLevel previousCpuLevel(CpuLevel level) {
    switch (level) {
    case CpuLevel::Easy: return CpuLevel::Hard;
    case CpuLevel::Hard: return CpuLevel::Normal;
    case CpuLevel::Normal: break;
    }
    return CpuLevel::Easy;
}

CpuLevelOverride& cpuLevelOverride() {
    static CpuLevelOverride o;
    return o;
}

// "hard" is read twice and sets both sides. "hard,normal,easy" splits at the first comma and fails
// on "normal,easy". On failure `out` stays untouched, though `perSide` is already set.
bool parseCpuLevelOption(std::string_view text, CpuLevelOverride& out, bool& perSide, std::string& why) {
    const size_t comma = text.find(',');
    perSide = comma != std::string_view::npos;
    const std::string_view first = perSide ? text.substr(0, comma) : text;
    const std::string_view second = perSide ? text.substr(comma + 1) : text;
    const auto blue = parseCpuLevel(first), red = parseCpuLevel(second);
    if (!blue || !red) {
        why = "--cpu takes easy, normal or hard, or one level per side for CPU against CPU (blue first, "
              "like hard,normal)";
        return false;
    }
    out.blue = blue;
    out.red = red;
    return true;
}

}  // namespace bp
