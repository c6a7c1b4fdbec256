// How well the CPU plays a side. Normal is the game's CPU as it always was; easy presses slower
// and less evenly; hard watches the ball and the players and times each press to meet the ball.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace bp {

enum class CpuLevel { Normal = 0, Easy = 1, Hard = 2 };

// "easy", "normal", "hard" (lower case only); nothing for anything else.
std::optional<CpuLevel> parseCpuLevel(std::string_view text);
std::string_view formatCpuLevel(CpuLevel level);
// The chooser's label: "EASY", "NORMAL", "HARD".
std::string_view cpuLevelLabel(CpuLevel level);

// The stored choice ("cpuLevelStatus_"): 0 normal, 1 easy, 2 hard; any other value reads normal.
CpuLevel cpuLevelFromStored(int stored);
int storedCpuLevel(CpuLevel level);
// The chooser's arrows run easy, normal, hard and round again.
CpuLevel nextCpuLevel(CpuLevel level);
CpuLevel previousCpuLevel(CpuLevel level);

// A level set on the command line for this run: it wins over the stored choice in local matches
// (ranked online matches and tournament fixtures always get the normal CPU). `red` is the CPU's
// side in a one-player match; `blue` the other CPU in CPU-against-CPU.
struct CpuLevelOverride {
    std::optional<CpuLevel> blue;
    std::optional<CpuLevel> red;
};
CpuLevelOverride& cpuLevelOverride();

// Reads "--cpu" text: one level for every CPU side, or "blue,red" for CPU against CPU. False with
// the reason for anything else.
bool parseCpuLevelOption(std::string_view text, CpuLevelOverride& out, bool& perSide, std::string& why);

}  // namespace bp
