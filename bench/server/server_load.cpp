// bp-server-load: seeds a store with a million players, starts brawlpitch-server on it (pinned to
// two cores when asked), and measures throughput and latency of getBoard, getMyInfo and gameData
// under concurrent keep-alive load on loopback.
#include <CLI/CLI.hpp>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <random>
#include <thread>

#include "bench/server/bench_seed.h"

using namespace bp::bench;

int main(int argc, char** argv) {
  CLI::App app{"Load benchmark of the game server"};
  std::string db = "/tmp/bp-bench.db", serverBin, cpus = "0,1";
  std::int64_t players = 1000000;
  int identities = 10000, matchesEach = 20, connections = 16, serverThreads = 16;
  double duration = 10;
  app.add_option("--db", db, "SQLite file (recreated) or a postgresql:// URL (a database bp_bench is recreated there)");
  app.add_option("--players", players, "demo players to seed");
  app.add_option("--identities", identities, "registered players the load acts as");
  app.add_option("--matches-each", matchesEach, "open matches made ready per identity for gameData");
  app.add_option("--connections", connections, "concurrent keep-alive connections");
  app.add_option("--server-threads", serverThreads, "worker threads of the server");
  app.add_option("--seconds", duration, "length of each measured phase");
  app.add_option("--server", serverBin, "path of brawlpitch-server")->required();
  app.add_option("--cpus", cpus, "cores the server is pinned to (taskset list; empty: no pinning)");
  CLI11_PARSE(app, argc, argv);

  // 1. A fresh store: demo players, then the identities with open matches, in bulk.
  DbOptions options;
  std::vector<Identity> ids = seedStore(db, "bp_bench", players, identities, matchesEach, options);

  // 2. The server as its own process, on its own cores. The limits per address are raised: all of
  // the load comes from one address.
  ServerProcess server = launchServer(serverBin, options.url, cpus,
                                      {"--threads", std::to_string(serverThreads), "--address-rate-per-second", "0",
                                       "--rate-per-second", "0", "--max-connections-per-address", "100000"});
  const int port = server.port;
  if (!port) return 1;

  // 3. Phases: each connection is a thread that sends one request at a time.
  const std::string game(bp::wire::kGamePath);
  const std::int64_t pages = (players + identities + 9) / 10;
  auto phase = [&](const char* name, auto makeTarget) {
    std::vector<std::vector<double>> lat(connections);
    std::atomic<long> failures{0};
    std::vector<std::thread> threads;
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
    auto t0 = Clock::now();
    for (int c = 0; c < connections; ++c) {
      threads.emplace_back([&, c] {
        httplib::Client http("127.0.0.1", port);
        http.set_keep_alive(true);
        std::mt19937_64 rng(c * 7919 + 1);
        for (long n = 0; Clock::now() < end && n < 10'000'000; ++n) {
          std::string target = game + makeTarget(c, n, rng);
          auto t = Clock::now();
          auto r = http.Get(target.c_str());
          lat[c].push_back(seconds(Clock::now() - t) * 1000.0);
          if (!r || r->body.find("\"status\":1") == std::string::npos) ++failures;
        }
      });
    }
    for (auto& t : threads) t.join();
    double wall = seconds(Clock::now() - t0);
    std::vector<double> all;
    for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))]; };
    std::printf("%-10s %8zu requests %9.0f req/s  p50 %6.2f ms  p99 %6.2f ms  p99.9 %6.2f ms  max %7.2f ms  failed %ld\n",
                name, all.size(), all.size() / wall, pct(0.5), pct(0.99), pct(0.999), all.empty() ? 0 : all.back(),
                failures.load());
  };
  auto pick = [&](int c, long n, std::mt19937_64& rng) -> const Identity& { return ids[rng() % ids.size()]; };
  phase("getBoard", [&](int c, long n, std::mt19937_64& rng) {
    const Identity& id = pick(c, n, rng);
    return "getBoard&user_id=" + std::to_string(id.id) + "&page=" + std::to_string(1 + rng() % pages) + "&hash=" + id.hash;
  });
  phase("getMyInfo", [&](int c, long n, std::mt19937_64& rng) {
    const Identity& id = pick(c, n, rng);
    return "getMyInfo&user_id=" + std::to_string(id.id) + "&phone_id=" + id.phone + "&hash=" + id.hash;
  });
  // Each connection owns its share of identities, so every result closes one of their open
  // matches, named by the match id as the game's client does.
  phase("gameData", [&](int c, long n, std::mt19937_64& rng) {
    std::size_t share = ids.size() / connections;
    const Identity& id = ids[c * share + n % share];
    std::size_t round = static_cast<std::size_t>(n) / share;
    std::int64_t match = id.openMatches.empty() ? 0 : id.openMatches[round % id.openMatches.size()];
    bool win = rng() % 2;
    return "gameData&user_ids=" + std::to_string(id.id) + "," + std::to_string(id.opponent) + "&baskets=" +
           (win ? "3,1" : "1,3") + "&phone_id=" + id.phone + "&hash=" + id.hash + "&match_id=" + std::to_string(match);
  });

  server.stop();
  return 0;
}
