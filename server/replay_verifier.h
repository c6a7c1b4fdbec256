// Re-plays a match's replay in the game's own program, run as a separate worker process, and reads
// back the score it ends with. The server links no game code: the worker is the game executable
// (`--headless --replay FILE --summary`), and whatever the replay does, it does there, under limits:
// CPU seconds and address space (setrlimit), a wall-clock time-out after which its whole process
// group is killed, no descriptors but its own output files, its own scratch folder and environment.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <vector>

#include "server/sanitized_build.h"

namespace bp::server {

// A sanitized build's worker is the sanitized game, so there the defaults leave the address space
// open and give it the time it needs (a server built that way is for tests, never for players).
struct VerifierOptions {
  std::string executable;             // the game program; empty: results cannot be re-played
  int cpuSeconds = kSanitizedBuild ? 300 : 10;  // RLIMIT_CPU of a worker
  std::size_t addressSpaceMiB = kSanitizedBuild ? 0 : 4096;  // RLIMIT_AS of a worker (0: none)
  std::size_t outputMiB = 16;         // RLIMIT_FSIZE: the summary is one line, the log a few
  std::chrono::milliseconds wall{kSanitizedBuild ? 600000 : 20000};  // killed past this, whatever it is doing
  int concurrent = 2;                 // workers at once; as many more may wait for a free one
  int queueSeconds = 10;              // how long a replay waits for a free worker before "busy"
  std::string scratch;                // parent of each worker's own folder; empty: the system's
};

struct Verdict {
  enum class Kind {
    Played,    // the game played the replay to its end: the goals below
    Refused,   // the game refused the file (another build, damaged, hostile) or did not end
    TooLong,   // killed at a limit: CPU, wall clock, memory or output
    Busy,      // every worker was taken for the whole wait
    Failed,    // the worker could not be started
  };
  Kind kind = Kind::Failed;
  int blueGoals = 0, redGoals = 0;
  int playerSide = -1;      // 1 blue, 0 red, -1 when the summary does not say
  std::string detail;       // for the log: why it was refused
  int pid = 0;              // the worker that ran (reaped by the time the verdict is returned)
  std::chrono::microseconds wall{0};
  std::optional<std::uint64_t> seed;  // the seed the match was played from, when the summary says
};

class ReplayVerifier {
 public:
  explicit ReplayVerifier(VerifierOptions options);
  ~ReplayVerifier();

  bool enabled() const { return !options_.executable.empty(); }
  const VerifierOptions& options() const { return options_; }

  // Runs one replay to its end in a fresh worker; blocks the calling thread until it is done.
  Verdict verify(std::string_view replay);

 private:
  Verdict run(std::string_view replay);

  VerifierOptions options_;
  std::unique_ptr<std::counting_semaphore<>> slots_;
  std::atomic<int> waiting_{0};  // replays waiting for a worker
};

// Reads the game's one-line JSON summary: the goals of each side and, when given, the player's
// side. False when it is not a finished match's summary.
bool readMatchSummary(std::string_view text, Verdict& v);

}  // namespace bp::server
