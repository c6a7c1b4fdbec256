// brawlpitch-server: the reference game server. Stops cleanly on SIGTERM or SIGINT.
#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#include "server/game_server.h"
#include "server/log.h"

namespace {

// Turns a calendar date into days since 1970-01-01, so "2025-01-01" gives 20089. Text of another
// shape, or a day that is not on the calendar, gives nullopt.
std::optional<std::int64_t> parseDay(const std::string& text) {
  int y, m, d;
  char tail;
  // The extra %c catches text after the day: "2025-01-01x" fills four fields and is refused, while
  // "2025-1-1" fills three and passes.
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                  std::chrono::day{static_cast<unsigned>(d)}};
  // sscanf checks only the shape; this turns away dates such as 2025-02-30.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd).time_since_epoch().count();
}

}  // namespace

// Reads the options into one ServerConfig, checks what CLI11 cannot, prepares signals and
// descriptors, then runs the server until it is stopped. Exit code 2 means a setting was refused
// here, 1 that the server threw, and 0 a normal stop. The signal mask has to be set before the
// server exists.
int main(int argc, char** argv) {
  using namespace bp::server;
  ServerConfig config;
  CLI::App app{"Brawl Pitch 2K game server"};
  // These options need converting or comparing after the parse, so they are held as text first and
  // copied into config further down.
  std::string listen = "127.0.0.1:8080", seasonStart = "2025-01-01", leagueStart = "2025-01-01", sync = "full";
  std::int64_t seedPlayers = 0;
  // CLI11 keeps a reference to each bound variable and writes to it during the parse.
  // capture_default_str reads the variable at once for the help text, so its default must already
  // be set here.
  app.add_option("--listen", listen, "HOST:PORT to listen on (port 0 picks a free one)")->capture_default_str();
  app.add_option("--db", config.db.url, "SQLite file path, or a postgresql:// connection string")->capture_default_str();
  app.add_option("--seed-players", seedPlayers, "demo players to create in a fresh database");
  app.add_option("--token-offset", config.tokenOffset, "start of the request token window in the 64-character digest join")
      ->check(CLI::Range(std::size_t{0}, bp::wire::kMaxTokenOffset))
      ->capture_default_str();
  app.add_option("--threads", config.threads, "worker threads and store connections")
      ->check(CLI::Range(1, 512))
      ->capture_default_str();
  app.add_option("--season-start", seasonStart, "first day of season 1 (YYYY-MM-DD, UTC)")->capture_default_str();
  app.add_option("--season-days", config.seasonDays, "length of a season in days")
      ->check(CLI::Range(1, 3660))
      ->capture_default_str();
  app.add_option("--league-start", leagueStart, "first day of the world-cup league (YYYY-MM-DD, UTC)")
      ->capture_default_str();
  app.add_option("--start-score", config.startScore, "score of a newly registered player")->capture_default_str();
  app.add_option("--rate-per-second", config.ratePerSecond, "requests per second one identity may make (0: no limit)")
      ->capture_default_str();
  app.add_option("--rate-burst", config.rateBurst, "requests one identity may make in a burst")->capture_default_str();
  app.add_option("--address-rate-per-second", config.addressRatePerSecond,
                 "game requests per second one client address may make (0: no limit)")
      ->capture_default_str();
  app.add_option("--address-rate-burst", config.addressRateBurst, "game requests one address may make in a burst")
      ->capture_default_str();
  app.add_option("--guess-rate-per-second", config.guessRatePerSecond,
                 "refused tokens per second an address may have before its token checks are refused (0: no limit)")
      ->capture_default_str();
  app.add_option("--guess-burst", config.guessBurst, "refused tokens an address may have in a burst")->capture_default_str();
  app.add_option("--shortest-match", config.shortestMatchSeconds,
                 "seconds: a result without a match id this soon after its match began, equal to the previous one, "
                 "is a late resend of it (0: off)")
      ->capture_default_str();
  app.add_option("--start-resend", config.startResendSeconds,
                 "seconds: a startGame for a pair whose newest match is open and this young answers with that match")
      ->capture_default_str();
  // Both spellings set the same field.
  app.add_option("--server-threads,--network-threads", config.networkThreads,
                 "threads that carry the connections and, with SQLite, answer the reads (0: one per core the "
                 "process may use)")
      ->check(CLI::Range(0, 256))
      ->capture_default_str();
  app.add_option("--read-threads", config.readThreads,
                 "PostgreSQL: threads that answer the reads (0: eight per core the process may use, at most 64)")
      ->check(CLI::Range(0, 256))
      ->capture_default_str();
  app.add_option("--idle-timeout", config.idleTimeoutSeconds, "seconds a connection may wait with no request begun")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  app.add_option("--request-timeout", config.requestTimeoutSeconds, "seconds a client has to send one whole request")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  app.add_option("--max-connections", config.maxConnections, "open connections in all")->capture_default_str();
  app.add_option("--max-connections-per-address", config.maxConnectionsPerAddress,
                 "open connections from one client address")
      ->capture_default_str();
  // The membership check lets the later comparison with "full" treat every other value as
  // "normal".
  app.add_option("--sqlite-sync", sync, "SQLite durability: full (every commit reaches the disk) or normal")
      ->check(CLI::IsMember({"full", "normal"}))
      ->capture_default_str();
  app.add_flag("--log-requests", config.logRequests, "log one line per request (tokens are masked)");
  std::string unverified = "count";
  app.add_option("--replay-game", config.verifier.executable,
                 "the game program that re-plays results sent with their replay (brawlpitch); none: not re-played");
  app.add_option("--results-without-replay", unverified, "a result sent without its replay: count it or refuse it")
      ->check(CLI::IsMember({"count", "refuse"}))
      ->capture_default_str();
  app.add_option("--replay-workers", config.verifier.concurrent, "replays re-played at once")->capture_default_str();
  app.add_option("--replay-cpu-seconds", config.verifier.cpuSeconds, "CPU time one re-play may take")
      ->capture_default_str();
  // Held in seconds as a double so that fractions can be given; config wants milliseconds.
  double replayWall = 20;
  app.add_option("--replay-wall-seconds", replayWall, "wall-clock time one re-play may take")->capture_default_str();
  app.add_option("--replay-memory-mib", config.verifier.addressSpaceMiB, "address space of one re-play (0: no limit)")
      ->capture_default_str();
  // On a parse error or --help this macro returns from main with CLI11's own exit code. The bound
  // variables hold the user's values only after it.
  CLI11_PARSE(app, argc, argv);
  config.refuseUnverified = unverified == "refuse";
  // The floor keeps the limit at 1 ms or more: 1.5 becomes 1500 ms, and 0 or a negative value
  // becomes 1 ms.
  config.verifier.wall = std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.001, replayWall) * 1000));
  if (config.refuseUnverified && config.verifier.executable.empty()) {
    std::cerr << "--results-without-replay refuse needs --replay-game: no result could count\n";
    return 2;
  }

  // Splitting at the last colon leaves the colons of an IPv6 host alone: "[::1]:8080" gives
  // "[::1]" and "8080".
  auto colon = listen.rfind(':');
  if (colon == std::string::npos) {
    std::cerr << "--listen wants HOST:PORT\n";
    return 2;
  }
  config.host = listen.substr(0, colon);
  // The brackets only separate an IPv6 address from its port, so "[::1]" is stored as "::1".
  if (config.host.size() > 2 && config.host.front() == '[' && config.host.back() == ']')
    config.host = config.host.substr(1, config.host.size() - 2);
  // std::stoi throws on an empty, non-numeric or overflowing port. The -1 sends those cases to the
  // same range check and message as a port such as 70000.
  try {
    config.port = std::stoi(listen.substr(colon + 1));
  } catch (...) {
    config.port = -1;
  }
  // Both dates are parsed before the check, which must pass before either optional is dereferenced
  // below.
  auto season = parseDay(seasonStart), league = parseDay(leagueStart);
  if (config.port < 0 || config.port > 65535 || !season || !league) {
    std::cerr << "bad --listen, --season-start or --league-start\n";
    return 2;
  }
  config.seasonStartDay = *season;
  config.leagueStartDay = *league;
  config.db.sqliteFullSync = sync == "full";

  // Signals are taken by one thread only, so a stop request never lands inside a worker.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // New threads inherit this mask, so it must be set before GameServer can start any. A thread
  // with these signals unblocked could take one by its default action, which ends the process, and
  // sigwait needs them blocked as well.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then fails with EPIPE instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  // Every connection is a descriptor: take all the process may have, and keep some for the store.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    // A process may raise its soft limit as far as the hard limit without privileges.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // Besides the connections, 256 descriptors and two per worker thread are set aside: 1000
    // connections with 8 threads need 1000 + 256 + 16 = 1272.
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < config.maxConnections + 256 + 2 * static_cast<rlim_t>(config.threads)) {
      std::size_t fit = files.rlim_cur > 512 ? files.rlim_cur - 256 - 2 * config.threads : 64;
      logWarn("only " + std::to_string(files.rlim_cur) + " descriptors: at most " + std::to_string(fit) + " connections");
      config.maxConnections = fit;
    }
  }

  try {
    GameServer server(config);
    int port = server.start(seedPlayers);
    // Prints the port that start returned, since with port 0 the configured one says nothing.
    // std::endl flushes, so a program reading this through a pipe sees it at once.
    std::cout << "listening http://" << config.host << ":" << port << std::endl;
    // The lambda refers to server and stopSignals on main's stack, so the thread must be joined
    // before they go.
    std::thread waiter([&] {
      int sig = 0;
      // sigwait takes the signal as an ordinary return value, not in a handler, so the logging and
      // the stop below are not limited to async-signal-safe calls.
      sigwait(&stopSignals, &sig);
      if (sig == SIGTERM || sig == SIGINT) {
        logInfo(std::string("got ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") + ", stopping");
        server.stop();
      }
    });
    server.run();
    // A stop that did not come from a signal still needs the waiter to return.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // If the waiter was still in sigwait, the SIGTERM just sent makes it log and call stop after
    // run has returned, so stop must allow that. If it had already finished, its handle stays
    // valid until this join, and the blocked signal does no harm.
    waiter.join();
    logInfo("store closed, bye");
  } catch (const std::exception& e) {
    logError(e.what());
    return 1;
  }
  return 0;
}
