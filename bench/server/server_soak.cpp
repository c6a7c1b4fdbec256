// bp-server-soak: a bounded soak of brawlpitch-server on loopback. It seeds a million players,
// starts the server on its own cores, and then, all at once for a fixed time:
//   - holds 10,000 idle keep-alive connections (each asked once, then says nothing),
//   - keeps 200 slow clients trickling a request header a byte at a time (reconnecting when the
//     server cuts them off),
//   - sends pipelined batches of requests on a few connections,
//   - plays the normal request mix (board, profile, candidates, online count, match start and
//     result) at a steady pace,
//   - and probes /health every 10 ms,
// spreading its clients over several loopback addresses (127.0.0.x). Prints latency figures for
// each kind of request and what became of the idle and slow connections. Everything stops by itself.
#include <CLI/CLI.hpp>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "bench/server/bench_seed.h"
#include "tests/server/raw_http.h"

using namespace bp::bench;
using bp::test::RawConnection;

namespace {

struct Latencies {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> ms;
  std::map<std::string, long> failed;
  void add(const std::string& kind, double v, bool ok) {
    std::lock_guard lock(mutex);
    ms[kind].push_back(v);
    if (!ok) ++failed[kind];
  }
};

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string address(int n) { return "127.0.0." + std::to_string(n); }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Soak run of the game server on loopback"};
  std::string db = "/tmp/bp-soak.db", serverBin, cpus = "0-3";
  std::int64_t players = 1000000;
  int identities = 10000, idleCount = 10000, slowCount = 200, pipelinedConnections = 4, depth = 8, mixConnections = 16;
  // Requests that write wait for the disk sync on a worker; with the store's syncs slowed by other
  // work on the machine, 16 workers all end up waiting and the reads queue behind them.
  int serverThreads = 64;
  double duration = 30, mixRate = 100;
  app.add_option("--server", serverBin, "path of brawlpitch-server")->required();
  app.add_option("--db", db, "SQLite file (recreated) or a postgresql:// URL (a database bp_soak is recreated there)");
  app.add_option("--players", players, "demo players to seed");
  app.add_option("--identities", identities, "registered players the mix acts as");
  app.add_option("--idle", idleCount, "idle keep-alive connections to hold");
  app.add_option("--slow", slowCount, "slow clients");
  app.add_option("--pipelined", pipelinedConnections, "connections sending pipelined batches");
  app.add_option("--depth", depth, "requests in one pipelined batch");
  app.add_option("--mix", mixConnections, "connections playing the normal request mix");
  app.add_option("--mix-rate", mixRate, "requests per second on each mix connection");
  app.add_option("--seconds", duration, "length of the measured run");
  app.add_option("--server-workers", serverThreads, "worker threads of the server (its --threads)");
  app.add_option("--cpus", cpus, "cores the server is pinned to (taskset list; empty: no pinning)");
  CLI11_PARSE(app, argc, argv);

  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < static_cast<rlim_t>(idleCount + slowCount + 512)) {
    std::fprintf(stderr, "only %llu descriptors; lower --idle\n", static_cast<unsigned long long>(files.rlim_cur));
    return 2;
  }

  DbOptions options;
  std::vector<Identity> ids = seedStore(db, "bp_soak", players, identities, 1, options);
  // The connection and request limits per address are raised to what this run sends from each of
  // its addresses; the idle time-out outlasts the run so that the idle connections are held.
  ServerProcess server = launchServer(
      serverBin, options.url, cpus,
      {"--threads", std::to_string(serverThreads), "--idle-timeout", std::to_string(static_cast<int>(duration) + 120),
       "--max-connections", std::to_string(idleCount + slowCount + 1000), "--max-connections-per-address", "1000",
       "--address-rate-per-second", "100000", "--address-rate-burst", "100000"});
  if (!server.port) return 1;
  const int port = server.port;
  const std::string g(bp::wire::kGamePath);
  const std::int64_t pages = (players + identities + 9) / 10;
  Latencies lat;

  // Addresses: 127.0.0.1 for the mix and the probe, 2-41 for the idle ones (250 each), 42-45 for
  // the slow ones, 46 for the pipelined ones.
  auto t0 = Clock::now();
  std::vector<RawConnection> idle;
  idle.reserve(idleCount);
  long idleFailed = 0;
  for (int i = 0; i < idleCount; ++i) {
    idle.emplace_back(port, address(2 + i / 250));
    if (!idle.back().send(RawConnection::get("/health")) || !idle.back().read(5000)) ++idleFailed;
  }
  std::printf("%d idle keep-alive connections opened in %.1f s (%ld failed)\n", idleCount, seconds(Clock::now() - t0),
              idleFailed);

  std::atomic<bool> stop{false};
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
  std::vector<std::thread> threads;

  // Slow clients: a header byte each per second, a new connection whenever the server cuts one off.
  std::atomic<long> slowCut{0}, slowBytes{0};
  threads.emplace_back([&] {
    std::vector<std::unique_ptr<RawConnection>> slow;
    auto fresh = [&](int i) {
      auto c = std::make_unique<RawConnection>(port, address(42 + i % 4));
      c->send("GET /health HTTP/1.1\r\nHost: soak\r\nX-Slow: ");
      return c;
    };
    for (int i = 0; i < slowCount; ++i) slow.push_back(fresh(i));
    while (Clock::now() < end) {
      for (int i = 0; i < slowCount; ++i) {
        if (!slow[i]->send("a") || slow[i]->closedWithin(0)) {
          ++slowCut;
          slow[i] = fresh(i);
        } else {
          ++slowBytes;
        }
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });

  // Pipelined batches: board pages and health checks written at once, the replies read in order.
  std::atomic<long> batches{0}, batchFailures{0};
  for (int c = 0; c < pipelinedConnections; ++c) {
    threads.emplace_back([&, c] {
      std::mt19937_64 rng(1000 + c);
      auto conn = std::make_unique<RawConnection>(port, address(46));
      for (long n = 0; Clock::now() < end && n < 1'000'000; ++n) {
        std::string batch;
        std::vector<bool> isBoard;
        for (int i = 0; i < depth; ++i) {
          const Identity& id = ids[rng() % ids.size()];
          bool board = i % 2 == 0;
          isBoard.push_back(board);
          batch += RawConnection::get(board ? g + "getBoard&user_id=" + std::to_string(id.id) + "&page=" +
                                                  std::to_string(1 + rng() % pages) + "&hash=" + id.hash
                                            : std::string("/health"));
        }
        auto t = Clock::now();
        bool ok = conn->send(batch);
        for (int i = 0; i < depth && ok; ++i) {
          auto r = conn->read(5000);
          // In order: a board reply has users, a health reply has players.
          ok = r && r->status == 200 && r->body.find(isBoard[i] ? "\"users\"" : "\"players\"") != std::string::npos;
        }
        lat.add("pipelined batch", since(t), ok);
        ++batches;
        if (!ok) {
          ++batchFailures;
          conn = std::make_unique<RawConnection>(port, address(46));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }

  // The health probe.
  threads.emplace_back([&] {
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_read_timeout(5, 0);
    while (Clock::now() < end) {
      auto t = Clock::now();
      auto r = http.Get("/health");
      lat.add("health", since(t), r && r->status == 200);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  // The normal mix, paced: each connection acts for its own share of the players.
  for (int c = 0; c < mixConnections; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);
      http.set_read_timeout(5, 0);
      std::mt19937_64 rng(c * 7919 + 1);
      const std::size_t share = ids.size() / mixConnections;
      const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / mixRate));
      auto next = Clock::now();
      auto timed = [&](const std::string& kind, const std::string& target) {
        auto t = Clock::now();
        auto r = http.Get(target.c_str());
        bool ok = r && r->status == 200 && r->body.find("\"status\":1") != std::string::npos;
        lat.add(kind, since(t), ok);
        return ok ? r->body : std::string();
      };
      for (long n = 0; Clock::now() < end && n < 10'000'000; ++n) {
        std::this_thread::sleep_until(next);
        next += gap;
        const Identity& id = ids[c * share + rng() % share];
        const std::string me = std::to_string(id.id), auth = "&phone_id=" + id.phone + "&hash=" + id.hash;
        switch (n % 10) {
          case 0: case 1: case 2: case 3:
            timed("getBoard", g + "getBoard&user_id=" + me + "&page=" + std::to_string(1 + rng() % pages) + "&hash=" + id.hash);
            break;
          case 4: case 5:
            timed("getMyInfo", g + "getMyInfo&user_id=" + me + auth);
            break;
          case 6:
            timed("getUsers2", g + "getUsers2&user_id=" + me + "&score_limit=200&hash=" + id.hash);
            break;
          case 7:
            timed("getOnlineCount", g + "getOnlineCount&room_id=" + std::to_string(1 + rng() % 3) + auth);
            break;
          default: {
            // A match: its start, then its result with the match id echoed.
            const std::string other = std::to_string(1 + rng() % players);
            std::string started = timed("startGame", g + "startGame&user_id=" + me + "&other_user=" + other + auth);
            auto at = started.find("\"match_id\":");
            if (at == std::string::npos) break;
            std::string matchId = std::to_string(std::atoll(started.c_str() + at + 11));
            timed("gameData", g + "gameData&user_ids=" + me + "," + other + "&baskets=" + (rng() % 2 ? "3,1" : "1,3") + auth +
                                  "&match_id=" + matchId);
            n += 1;
          }
        }
      }
    });
  }

  for (auto& t : threads) t.join();
  double wall = seconds(Clock::now() - (end - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration))));

  // How many idle connections the server still holds: a closed one reads as end of stream.
  long idleOpen = 0;
  for (auto& c : idle) idleOpen += !c.closedWithin(0);

  std::printf("\nsoak of %.0f s against %lld players on %s, server on cores %s\n", wall,
              static_cast<long long>(players + identities), isPostgresUrl(options.url) ? "PostgreSQL" : "SQLite",
              cpus.empty() ? "any" : cpus.c_str());
  std::printf("%-16s %9s %9s %8s %8s %8s %8s %7s\n", "request", "count", "req/s", "p50 ms", "p99 ms", "p99.9 ms", "max ms",
              "failed");
  for (auto& [kind, v] : lat.ms) {
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))]; };
    std::printf("%-16s %9zu %9.0f %8.2f %8.2f %8.2f %8.2f %7ld\n", kind.c_str(), v.size(), v.size() / wall, pct(0.5),
                pct(0.99), pct(0.999), v.back(), lat.failed[kind]);
  }
  std::printf("idle keep-alive connections still held at the end: %ld of %d\n", idleOpen, idleCount);
  std::printf("slow clients: %d held at a time, %ld header bytes trickled, %ld cut off by the request time-out\n", slowCount,
              slowBytes.load(), slowCut.load());
  std::printf("pipelined: %ld batches of %d, %ld failed\n", batches.load(), depth, batchFailures.load());
  if (FILE* status = std::fopen(("/proc/" + std::to_string(server.pid) + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "VmRSS:", 6) == 0 || std::strncmp(line, "VmHWM:", 6) == 0) std::printf("server %s", line);
    std::fclose(status);
  }
  idle.clear();
  server.stop();
  return 0;
}
