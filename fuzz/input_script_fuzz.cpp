// The inputs script (--inputs FILE): timed kick presses and UI lines, written by hand or by tools.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "match/match_runner.h"

using namespace bp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxScriptBytes) return 0;  // readInputScript refuses these before parsing
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<ScriptedPress> lines;
  std::string error;
  bool ok = parseInputScript(in, "fuzz.txt", lines, error);
  if (!ok) {
    // A bad line is named and quoted briefly, however long it was.
    FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0);
    FUZZ_CHECK(error.size() < 1000);
    return 0;
  }
  double last = 0;
  int lastLine = 0;
  const auto& ops = kickOperationNames();
  for (const auto& p : lines) {
    FUZZ_CHECK(p.time >= last && p.time <= kMaxRunSeconds);
    FUZZ_CHECK(p.line > lastLine);
    if (p.action == ScriptAction::Press || p.action == ScriptAction::Release) {
      FUZZ_CHECK(p.press == (p.action == ScriptAction::Press));
      FUZZ_CHECK(std::find(ops.begin(), ops.end(), p.operation) != ops.end());
    } else {
      FUZZ_CHECK(!p.press);
    }
    last = p.time;
    lastLine = p.line;
  }
  return 0;
}
