// Two-player matches with the same press rhythm on both sides, a beat apart, played through the
// headless runner from an inputs script; `swapped` gives each side the other's timing.
#pragma once
#include "match/match_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bp {

inline nlohmann::json playMirrored(uint64_t seed, bool swapped) {
    std::mt19937_64 g(seed * 7919u + 17u);
    std::uniform_real_distribution<double> u(0, 1);
    const double period = 0.45 + 0.95 * u(g), hold = period * (0.15 + 0.45 * u(g));
    double phase[2] = {period * u(g), 0};
    phase[1] = std::fmod(phase[0] + period * (0.2 + 0.6 * u(g)), period);
    if (swapped) std::swap(phase[0], phase[1]);

    const auto dir = std::filesystem::temp_directory_path() /
                     ("bp_mirror_" + std::to_string(::getpid()) + "_" + std::to_string(seed) + (swapped ? "s" : ""));
    std::filesystem::create_directories(dir);
    const auto file = dir / "inputs.txt";
    {
        // Presses in time order, the two sides interleaved, up to the cap of a match.
        struct Line { double t; bool press; int side; };
        std::vector<Line> lines;
        for (int side = 0; side < 2; ++side)
            for (double t = phase[side] + 0.001; t < 900; t += period) {
                lines.push_back({t, true, side});
                lines.push_back({t + hold, false, side});
            }
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.t < b.t; });
        std::ofstream out(file);
        out.precision(3);
        for (const Line& l : lines)
            out << std::fixed << l.t << (l.press ? " press " : " release ")
                << (l.side == 0 ? "twoplayersBlue_onebuttonmodeKick" : "twoplayersRed_onebuttonmodeKick") << "\n";
    }
    MatchOptions o;
    o.mode = "two";
    o.seed = seed;
    o.untilEnd = true;
    o.maxSeconds = 900;
    o.summary = true;
    o.inputsFile = file.string();
    std::ostringstream out, err;
    EXPECT_EQ(runHeadlessMatch(o, out, err), 0) << err.str();
    std::filesystem::remove_all(dir);
    return nlohmann::json::parse(out.str());
}

}  // namespace bp
