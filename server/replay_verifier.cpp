#include "server/replay_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace bp::server {

namespace fs = std::filesystem;

namespace {

// Reads at most `limit` bytes of a file the worker wrote.
std::string readSome(const fs::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(limit));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string firstLine(std::string_view text) {
  auto nl = text.find('\n');
  std::string line(text.substr(0, std::min<std::size_t>(nl, 200)));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

// A scratch folder of the worker's own, removed with everything in it when the run is over.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& parent) {
    std::string base = parent.empty() ? fs::temp_directory_path().string() : parent;
    std::string pattern = base + "/bp-replay-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + base);
    path_ = buf.data();
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void setLimit(int resource, rlim_t value) {
  rlimit r{value, value};
  setrlimit(resource, &r);
}

// Everything the child does between fork and exec: only async-signal-safe calls, since the server
// has many threads and the child inherits just this one.
[[noreturn]] void becomeWorker(const char* dir, int in, int out, int err, const VerifierOptions& o, char* const* argv,
                               char* const* envp) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // the server going away takes its workers with it
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
    for (int fd = 3; fd < 65536; ++fd) close(fd);
  setLimit(RLIMIT_CPU, static_cast<rlim_t>(o.cpuSeconds));
  if (o.addressSpaceMiB > 0) setLimit(RLIMIT_AS, static_cast<rlim_t>(o.addressSpaceMiB) << 20);
  setLimit(RLIMIT_FSIZE, static_cast<rlim_t>(o.outputMiB) << 20);
  setLimit(RLIMIT_CORE, 0);
  setLimit(RLIMIT_NOFILE, 256);
  setLimit(RLIMIT_NPROC, 4096);  // per user, so only a brake on a fork bomb, not a wall
  if (chdir(dir) != 0) _exit(126);
  umask(077);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Waits for the worker to end, at most `timeout`; true when it ended by itself.
bool waitFor(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
#ifdef SYS_pidfd_open
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  int pidfd = -1;
#endif
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (pidfd >= 0) close(pidfd);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    } else {
      usleep(2000);
    }
  }
  if (pidfd >= 0) close(pidfd);
  return false;
}

}  // namespace

bool readMatchSummary(std::string_view text, Verdict& v) {
  // The summary is the last line the game printed.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  auto nl = text.rfind('\n');
  if (nl != std::string_view::npos) text.remove_prefix(nl + 1);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  auto goals = [&](const char* key, int& into) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    auto n = it->get<std::int64_t>();
    if (n < 0 || n > 999) return false;
    into = static_cast<int>(n);
    return true;
  };
  if (!goals("blueGoals", v.blueGoals) || !goals("redGoals", v.redGoals)) return false;
  if (j.value("ended", false) != true) return false;
  v.playerSide = -1;
  v.seed.reset();
  // A match built from a seed of its own (one started from the menus) names it apart from the run's.
  for (const char* key : {"matchSeed", "seed"})
    if (auto s = j.find(key); !v.seed && s != j.end() && s->is_number_unsigned()) v.seed = s->get<std::uint64_t>();
  if (auto side = j.find("playerSide"); side != j.end() && side->is_string()) {
    if (*side == "blue") v.playerSide = 1;
    if (*side == "red") v.playerSide = 0;
  } else if (j.value("mode", "") == "single") {
    v.playerSide = 1;  // a single-player match puts the player on blue
  }
  return true;
}

ReplayVerifier::ReplayVerifier(VerifierOptions options)
    : options_(std::move(options)),
      slots_(std::make_unique<std::counting_semaphore<>>(std::max(1, options_.concurrent))) {}

ReplayVerifier::~ReplayVerifier() = default;

namespace {
// A verdict on a replay that was never played: only why.
Verdict notPlayed(Verdict::Kind kind, std::string why) {
  Verdict v;
  v.kind = kind;
  v.detail = std::move(why);
  return v;
}
}  // namespace

Verdict ReplayVerifier::verify(std::string_view replay) {
  if (!enabled()) return notPlayed(Verdict::Kind::Failed, "no game program to re-play with");
  // Replays wait on the server's request threads, so only a few may wait at once: a pile of them
  // would leave no thread for the requests that cost nothing.
  if (waiting_.fetch_add(1) >= std::max(1, options_.concurrent)) {
    --waiting_;
    return notPlayed(Verdict::Kind::Busy, "every replay worker is busy");
  }
  bool got = slots_->try_acquire_for(std::chrono::seconds(std::max(0, options_.queueSeconds)));
  --waiting_;
  if (!got) return notPlayed(Verdict::Kind::Busy, "every replay worker is busy");
  struct Release {
    std::counting_semaphore<>& s;
    ~Release() { s.release(); }
  } release{*slots_};
  try {
    return run(replay);
  } catch (const std::exception& e) {
    return notPlayed(Verdict::Kind::Failed, e.what());
  }
}

Verdict ReplayVerifier::run(std::string_view replay) {
  auto t0 = std::chrono::steady_clock::now();
  ScratchDir dir(options_.scratch);
  const fs::path file = dir.path() / "match.replay", out = dir.path() / "summary.txt", err = dir.path() / "log.txt";
  {
    std::ofstream f(file, std::ios::binary);
    f.write(replay.data(), static_cast<std::streamsize>(replay.size()));
    if (!f) throw std::runtime_error("cannot write the replay to " + file.string());
  }
  fs::create_directory(dir.path() / "data");

  // Everything the child needs is made before fork: it may not allocate afterwards.
  std::vector<std::string> args = {options_.executable, "--headless", "--replay", file.string(), "--summary",
                                   "--data-dir", (dir.path() / "data").string()};
  std::vector<std::string> env = {"HOME=" + dir.path().string(), "TMPDIR=" + dir.path().string(), "LC_ALL=C",
                                  "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dirText = dir.path().string();

  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  auto closeAll = [&] {
    for (int fd : {in, o, e})
      if (fd >= 0) close(fd);
  };
  if (in < 0 || o < 0 || e < 0) {
    closeAll();
    throw std::system_error(errno, std::generic_category(), "opening the worker's files");
  }
  pid_t pid = fork();
  if (pid == 0) becomeWorker(dirText.c_str(), in, o, e, options_, argv.data(), envp.data());
  int forkErrno = errno;
  closeAll();
  if (pid < 0) throw std::system_error(forkErrno, std::generic_category(), "fork");
  setpgid(pid, pid);  // also here, so the kill below reaches the group whichever ran first

  Verdict v;
  v.pid = pid;
  int status = 0;
  bool ended = waitFor(pid, options_.wall, status);
  // Whatever the worker left behind in its group goes with it, ended or not.
  kill(-pid, SIGKILL);
  if (!ended) waitpid(pid, &status, 0);
  v.wall = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

  if (!ended) {
    v.kind = Verdict::Kind::TooLong;
    v.detail = "ran past " + std::to_string(options_.wall.count()) + " ms and was killed";
    return v;
  }
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    bool limit = sig == SIGXCPU || sig == SIGKILL || sig == SIGXFSZ;
    v.kind = limit ? Verdict::Kind::TooLong : Verdict::Kind::Refused;
    v.detail = std::string(limit ? "stopped at a limit: " : "the game died: ") + strsignal(sig);
    return v;
  }
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 127 || code == 126) {
    v.kind = Verdict::Kind::Failed;
    v.detail = "cannot run " + options_.executable;
    return v;
  }
  if (code != 0) {
    v.kind = Verdict::Kind::Refused;
    std::string log = readSome(err, 4096);
    v.detail = "exit " + std::to_string(code) + (log.empty() ? "" : ": " + firstLine(log));
    return v;
  }
  if (!readMatchSummary(readSome(out, 64 << 10), v)) {
    v.kind = Verdict::Kind::Refused;
    v.detail = "the replay did not end in a finished match";
    return v;
  }
  v.kind = Verdict::Kind::Played;
  return v;
}

}  // namespace bp::server
