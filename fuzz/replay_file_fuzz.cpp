// The replay file reader: a replay comes from a player's data folder or, for a result the server
// re-plays, straight from the network, so any bytes at all must be refused cleanly or read whole.
//
// With BP_FUZZ_WRITE_SEEDS=DIR set, writes a few well-formed replays there and exits: that is how
// the seed corpus in the repository was made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "match/replay_file.h"

using namespace bp;

namespace {

void writeSeeds(const std::string& dir) {
  ReplayFile r;
  r.build = "brawlpitch 0.0.0 (fuzz)";
  r.seed = 7;
  r.mode = "single";
  r.settings.push_back({"currentSide", ReplaySetting::Int, 1, 0, ""});
  r.settings.push_back({"myUserNickName", ReplaySetting::Text, 0, 0, "Striker One"});
  r.frameTimes.assign(120, 1.0 / 60);
  r.frameTimes.push_back(0.02);
  r.events.push_back({10, ReplayInput::Kick, 0, 1, 0, 0, ""});
  r.events.push_back({30, ReplayInput::Kick, 0, 0, 0, 0, ""});
  r.events.push_back({40, ReplayInput::PointerDown, 1, 0, 120.5f, 300.f, ""});
  r.events.push_back({41, ReplayInput::PointerUp, 1, 0, 0, 0, ""});
  r.events.push_back({50, ReplayInput::TypeText, 0, 0, 0, 0, "hello"});
  r.events.push_back({60, ReplayInput::Back, 0, 0, 0, 0, ""});
  r.events.push_back({70, ReplayInput::Ad, 4, 0, 0, 0, "the advert would not play"});
  r.events.push_back({90, ReplayInput::Ad, 5, 1, 0, 0, ""});
  std::ofstream(dir + "/single.bin", std::ios::binary) << encodeReplay(r);
  ReplayFile cpu;
  cpu.build = r.build;
  cpu.seed = 1;
  cpu.mode = "cpu";
  cpu.frameTimes.assign(600, 1.0 / 60);
  std::ofstream(dir + "/cpu.bin", std::ios::binary) << encodeReplay(cpu);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("BP_FUZZ_WRITE_SEEDS")) {
    writeSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReplayFile replay;
  std::string why;
  if (!decodeReplay(bytes, replay, why)) {
    FUZZ_CHECK(!why.empty() && why.size() < 1000);
    FUZZ_CHECK(replay == ReplayFile{});
    return 0;
  }
  FUZZ_CHECK(replay.frameTimes.size() <= kMaxReplayFrames);
  FUZZ_CHECK(replay.events.size() <= kMaxReplayInputs);
  FUZZ_CHECK(replay.settings.size() <= kMaxReplaySettings);
  // What was read writes back to bytes that read back to the same replay (compared as bytes, since
  // the floats of two equal replays are equal bit for bit).
  std::string again = encodeReplay(replay);
  FUZZ_CHECK(!again.empty() && again.size() <= kMaxReplayBytes);
  ReplayFile reread;
  FUZZ_CHECK(decodeReplay(again, reread, why));
  FUZZ_CHECK(encodeReplay(reread) == again);
  return 0;
}
