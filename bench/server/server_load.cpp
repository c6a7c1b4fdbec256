// bp-server-load: seeds a store with a million players, starts brawlpitch-server on it (pinned to
// two cores when asked), and measures throughput and latency of getBoard, getMyInfo and gameData
// under concurrent keep-alive load on loopback.
#include <CLI/CLI.hpp>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "server/db.h"
#include "server/schema.h"
#include "server/seeder.h"
#include "server/token.h"
#include "server/wire.h"

using namespace bp::server;
using Clock = std::chrono::steady_clock;

namespace {

struct Identity {
  std::int64_t id, opponent;
  std::string phone, hash;
};

std::string freshPgDatabase(const std::string& admin, const std::string& name) {
  PGconn* c = PQconnectdb(admin.c_str());
  if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
  PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
  PQclear(PQexec(c, ("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0").c_str()));
  PQfinish(c);
  auto q = admin.find('?');
  std::string base = admin.substr(0, q);
  return base.substr(0, base.rfind('/') + 1) + name + (q == std::string::npos ? "" : admin.substr(q));
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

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
  DbOptions options{db};
  if (isPostgresUrl(db)) {
    options.url = freshPgDatabase(db, "bp_bench");
  } else {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
  }
  std::vector<Identity> ids;
  {
    auto t0 = Clock::now();
    auto store = openDb(options);
    createSchema(*store);
    seedDemoPlayers(*store, players, 1000, 7, 0);
    auto t1 = Clock::now();
    std::vector<std::vector<SqlValue>> users, matches;
    for (int i = 0; i < identities; ++i)
      users.push_back({"bench" + std::to_string(i), std::to_string(100000 + i), std::int64_t{1000}, std::int64_t{0},
                       std::int64_t{0}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}});
    inTransaction(*store, true, [&] {
      store->bulkInsert("users", {"nick", "phone", "score", "win", "loss", "ver", "demo", "created"}, users);
      for (const Row& row : store->query("SELECT id, phone FROM users WHERE demo = 0 ORDER BY id")) {
        Identity id{row.integer(0), 1 + static_cast<std::int64_t>(ids.size()) % players, row.text(1), ""};
        id.hash = deriveToken(std::to_string(id.id) + "_" + id.phone, bp::wire::kDefaultTokenOffset);
        for (int m = 0; m < matchesEach; ++m)
          matches.push_back({id.id, id.opponent, std::int64_t{0}, std::int64_t{1}});
        ids.push_back(id);
      }
      store->bulkInsert("matches", {"user_id", "other_id", "started", "open"}, matches);
    });
    if (store->dialect() == Dialect::Postgres) store->script("ANALYZE");
    std::printf("seeded %lld players in %.1f s, %d identities and %zu open matches in %.1f s\n",
                static_cast<long long>(players), seconds(t1 - t0), identities, matches.size(), seconds(Clock::now() - t1));
  }

  // 2. The server as its own process, on its own cores.
  int out[2];
  if (pipe(out) != 0) return 1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<std::string> args;
    if (!cpus.empty()) args = {"taskset", "-c", cpus};
    for (std::string a : {serverBin, std::string("--listen"), std::string("127.0.0.1:0"), std::string("--db"), options.url,
                          std::string("--threads"), std::to_string(serverThreads)})
      args.push_back(a);
    std::vector<char*> argv2;
    for (auto& a : args) argv2.push_back(a.data());
    argv2.push_back(nullptr);
    execvp(argv2[0], argv2.data());
    _exit(127);
  }
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  int port = 0;
  auto tStart = Clock::now();
  if (fgets(line, sizeof line, f)) port = std::atoi(std::strrchr(line, ':') + 1);
  std::printf("server up on port %d after %.1f s (loads the rank index)\n", port, seconds(Clock::now() - tStart));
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
  // Each connection owns its share of identities, so every result closes one of their open matches.
  phase("gameData", [&](int c, long n, std::mt19937_64& rng) {
    std::size_t share = ids.size() / connections;
    const Identity& id = ids[c * share + n % share];
    bool win = rng() % 2;
    return "gameData&user_ids=" + std::to_string(id.id) + "," + std::to_string(id.opponent) + "&baskets=" +
           (win ? "3,1" : "1,3") + "&phone_id=" + id.phone + "&hash=" + id.hash;
  });

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(f);
  return 0;
}
