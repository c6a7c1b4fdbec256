// The wall time of a whole online journey headless, from a fresh data folder: the game's own
// server started and seeded, a nickname registered, room 1 entered and its match played out to
// the result on the server. Runs the game binary as a player's shell would.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_OnlineJourneyRoomOne(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bp_online_journey_bench_" + std::to_string(::getpid()));
    const std::string cmd = std::string(BP_BINARY_DIR) + "/app/brawlpitch --headless --seed 5 --max-seconds 420 --inputs " +
                            BP_SOURCE_DIR + "/journeys/online_register_room1.txt --data-dir " + dir.string() +
                            " > /dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the journey failed");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OnlineJourneyRoomOne)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
