// The tournament's three levels: what each costs, what unlocks it, how its cup is tinted on the
// fixture screen and what every ending pays. The rewards are label texts because the claims read
// them back from the labels they were written to.
#pragma once
#include <array>
#include <glm/vec3.hpp>
#include <string_view>

namespace bp::tournament {

struct Level {
    int fee;
    glm::vec3 cupTint;            // 0 to 255
    const char* champion;         // fixture: the final won
    const char* runnerUp;         // fixture: the final lost
    const char* semiFinalLoss;    // fixture: out in the semi-final
    const char* afterSemiLoss;    // after-match claims
    const char* afterFinalWin;
    const char* afterFinalLoss;
};

inline constexpr std::array<Level, 3> kLevels{{
    {100, {186.f, 125.f, 18.f}, "250", "100", "25", "20", "150", "100"},
    {300, {251.f, 251.f, 251.f}, "600", "300", "60", "50", "500", "300"},
    {800, {220.f, 255.f, 0.f}, "1500", "800", "200", "100", "1400", "800"},
}};

// The level 1 to 3, or nullptr for any other value.
inline const Level* level(int n) { return n >= 1 && n <= 3 ? &kLevels[size_t(n - 1)] : nullptr; }

// Bracket: where the crowning routines take each row (x), and the heights of the bracket's
// steps. Rows 0 and 1 meet in one semi-final, rows 2 and 3 in the other.
inline constexpr float kWinX[4] = {127.f, 70.f, -70.f, -128.f};
inline constexpr float kSemiY = 36.f, kFinalY = 60.f, kChampionY = 100.f;
inline constexpr float kToLeftX = -29.5f, kToRightX = 28.f;

}  // namespace bp::tournament
