// The start of the windowed game: from launching `brawlpitch` to the first frame with its menus on
// the screen, from a fresh data folder and again on the same folder (a second start), on the
// frame bench's two cores (Mesa's software renderer under Xvfb when there is no display). Each
// start is a real launch of the game with BRAWLPITCH_START_PROBE set, which reports the frame
// and ends the game there; the time is taken here, from the launch to that report.
//
//   bench_window_start_bench [--runs N] [--game PATH]
#include "bench/window/frame_meter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Start {
    double ms = -1;             // launch to the report, measured here
    double longestFrame = -1;   // the longest frame on the way, as the game saw it
    double firstGameFrame = -1; // the game scene's first frame with its menus
};

Start launch(const std::string& game, const std::filesystem::path& dir) {
    const std::string cmd = "exec env BRAWLPITCH_START_PROBE=1 '" + game + "' --data-dir '" + dir.string() + "' 2>/dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    FILE* out = popen(cmd.c_str(), "r");
    Start s;
    if (!out) return s;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        if (!std::strstr(line, "start probe:")) continue;
        s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (const char* p = std::strstr(line, "the longest ")) s.longestFrame = std::atof(p + 12);
        if (const char* p = std::strstr(line, "this one ")) s.firstGameFrame = std::atof(p + 9);
    }
    pclose(out);
    return s;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string game = BP_GAME_PATH;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--game") && i + 1 < argc) game = argv[++i];
    }
    std::unique_ptr<bp::VirtualDisplay> display;
    if (!bp::bench::prepare(display)) return 1;
    namespace fs = std::filesystem;
    std::vector<double> fresh, second, longest, firstGame;
    for (int r = 0; r < runs; ++r) {
        const fs::path dir = fs::temp_directory_path() / ("bp_start_bench_" + std::to_string(::getpid()) + "_" + std::to_string(r));
        std::error_code ec;
        fs::remove_all(dir, ec);
        const Start a = launch(game, dir), b = launch(game, dir);
        fs::remove_all(dir, ec);
        if (a.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "start_bench: %s never reported its first menu frame\n", game.c_str());
            return 1;
        }
        fresh.push_back(a.ms);
        second.push_back(b.ms);
        longest.push_back(std::max(a.longestFrame, b.longestFrame));
        firstGame.push_back(std::max(a.firstGameFrame, b.firstGameFrame));
        std::printf("  run %d: fresh %.0f ms, second %.0f ms, longest frame on the way %.0f ms, the game scene's first %.0f ms\n",
                    r + 1, a.ms, b.ms, longest.back(), firstGame.back());
    }
    const double f = median(fresh), s = median(second);
    std::printf("start_bench: launch to the menus on the screen, median of %d on 2 cores: fresh data folder %.0f ms, "
                "second start %.0f ms; longest frame on the way %.0f ms, the game scene's first %.0f ms\n",
                runs, f, s, median(longest), median(firstGame));
    // The aims: a second start under 1 s, a fresh one under 1.2 s (1 or more meets them).
    const double rs = 1000.0 / s, rf = 1200.0 / f;
    std::printf("ratio to aim: %.2f (second start %.0f ms against 1000 ms: %.2f; fresh %.0f ms against 1200 ms: %.2f)\n",
                std::min(rs, rf), s, rs, f, rf);
    return 0;
}
