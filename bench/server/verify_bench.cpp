// What re-playing results costs the server: results verified per second with the server held to a
// number of cores, and the time from a result's POST to its "counted" reply, beside a plain
// gameData's on the same server.
//
//   bp-server-verify --game build/app/brawlpitch [--cores 1] [--players 48] [--matches 4]
//
// Registers --players players on a fresh server in this process and starts --matches matches for
// each, then plays every match headless with the game from the seed the server issued with it
// (their replays are what the players send), then has each player send each of their results
// with its replay: --cores clients at once, the whole process (the server, started again on the
// same store, its replay workers and the clients, which cost next to nothing) pinned to the first
// --cores of the cores it may use (taskset -c 3-4 ... --cores 2).
#include <sched.h>

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "server/game_server.h"
#include "server/log.h"
#include "server/replay_verifier.h"
#include "server/token.h"
#include "server/wire.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

std::string tokenFor(const std::string& identity) {
  std::string reversed(identity.rbegin(), identity.rend());
  return (bp::server::md5Hex(identity) + bp::server::md5Hex(reversed)).substr(16, 32);
}

struct Match {
  std::string replay;
  int blue = 0, red = 0;
  double wall = 0;  // seconds the game took to play it headless
};

Match play(const std::string& game, const fs::path& dir, std::uint64_t seed) {
  auto file = dir / ("m" + std::to_string(seed) + ".replay");
  std::string cmd = game + " --headless --mode single --seed " + std::to_string(seed) + " --until-end --summary --record " +
                    file.string() + " --data-dir " + (dir / ("d" + std::to_string(seed))).string() + " 2>/dev/null";
  Match m;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (p) pclose(p);
  bp::server::Verdict v;
  if (!bp::server::readMatchSummary(out, v)) return m;
  m.blue = v.blueGoals;
  m.red = v.redGoals;
  m.wall = json::parse(out.substr(0, out.find('\n')), nullptr, false).value("wallSeconds", 0.0);
  std::ifstream in(file, std::ios::binary);
  m.replay.assign(std::istreambuf_iterator<char>(in), {});
  return m;
}

struct Player {
  std::int64_t id = 0;
  std::string phone;
  std::string hash() const { return tokenFor(std::to_string(id) + "_" + phone); }
};

json get(httplib::Client& c, const std::string& target) {
  auto r = c.Get(target.c_str());
  return r ? json::parse(r->body, nullptr, false) : json();
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"results re-played before they count: throughput and latency"};
  std::string game;
  int cores = 1, players = 48, matches = 4;
  app.add_option("--game", game, "the game program")->required();
  app.add_option("--cores", cores, "cores the server may use (and replays played at once)");
  app.add_option("--players", players, "players, each sending every replay once");
  app.add_option("--matches", matches, "matches played for their replays");
  CLI11_PARSE(app, argc, argv);
  bp::server::setLogQuiet(true);

  fs::path dir = fs::temp_directory_path() / ("bp-verify-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "workers");

  bp::server::ServerConfig config;
  config.port = 0;
  config.db.url = (dir / "bench.db").string();
  config.threads = cores + 4;
  config.ratePerSecond = config.addressRatePerSecond = config.guessRatePerSecond = 0;
  config.shortestMatchSeconds = 0;
  config.maxOpenMatches = std::max(config.maxOpenMatches, matches);
  config.verifier.executable = game;
  config.verifier.concurrent = cores;
  config.verifier.queueSeconds = 600;
  config.verifier.scratch = (dir / "workers").string();

  // The players and their matches, each with the seed the server issued, on a first server.
  struct Job {
    int player = 0, other = 0;
    std::string id;
    std::uint64_t seed = 0;
    Match match;
  };
  std::vector<Player> ps;
  std::vector<Job> jobs;
  {
    bp::server::GameServer setupServer(config);
    int port = setupServer.start(8);
    std::thread serving([&] { setupServer.run(); });
    httplib::Client setup("127.0.0.1", port);
    for (int i = 0; i < players; ++i) {
      Player p;
      p.phone = std::to_string(200000 + i);
      get(setup, std::string(bp::wire::kGamePath) + "openGame&phone_id=" + p.phone + "&hash=" + tokenFor(p.phone));
      p.id = get(setup, std::string(bp::wire::kGamePath) + "saveName&username=Bench" + std::to_string(i) + "&hash=" +
                            tokenFor(p.phone))
                 .value("user_id", std::int64_t{0});
      get(setup, std::string(bp::wire::kGamePath) + "openGame&phone_id=" + std::to_string(p.id) + "_" + p.phone +
                     "&hash=" + p.hash());
      ps.push_back(p);
      // Each match against another demo player: a start against the same one within minutes is a resend.
      for (int k = 0; k < matches; ++k) {
        json started = get(setup, std::string(bp::wire::kGamePath) + "startGame&user_id=" + std::to_string(p.id) +
                                      "&other_user=" + std::to_string(k + 1) + "&phone_id=" + p.phone + "&hash=" + p.hash());
        jobs.push_back({i, k + 1, std::to_string(started.value("match_id", std::int64_t{0})),
                        started.value(std::string(bp::wire::kSeedMember), std::uint64_t{0}), {}});
      }
    }
    setupServer.stop();
    serving.join();
  }
  {
    std::atomic<std::size_t> at{0};
    std::vector<std::thread> playing;
    for (int t = 0; t < 4; ++t)
      playing.emplace_back([&] {
        for (std::size_t j; (j = at++) < jobs.size();) jobs[j].match = play(game, dir, jobs[j].seed);
      });
    for (auto& t : playing) t.join();
  }
  double playWall = 0, bytes = 0;
  int finished = 0;
  for (const Job& j : jobs)
    if (!j.match.replay.empty()) ++finished, playWall += j.match.wall, bytes += double(j.match.replay.size());
  if (finished == 0) {
    std::cerr << "no match was played to its end\n";
    fs::remove_all(dir);
    return 1;
  }
  // A match that stalls for the whole run has no result to report; it is left out.
  std::printf("%d of %zu matches played to their end from their issued seeds: replays of %.0f bytes, %.3f s headless, on average\n",
              finished, jobs.size(), bytes / finished, playWall / finished);
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.match.replay.empty(); }), jobs.end());

  // The first --cores of the cores this process may use (taskset picks which).
  cpu_set_t allowed, set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof allowed, &allowed);
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c)
    if (CPU_ISSET(c, &allowed)) CPU_SET(c, &set), ++taken;
  sched_setaffinity(0, sizeof set, &set);

  bp::server::GameServer server(config);
  int port = server.start(8);
  std::thread serving([&] { server.run(); });

  auto startMatch = [&](httplib::Client& c, const Player& p) {
    return std::to_string(get(c, std::string(bp::wire::kGamePath) + "startGame&user_id=" + std::to_string(p.id) +
                                     "&other_user=1&phone_id=" + p.phone + "&hash=" + p.hash())
                              .value("match_id", std::int64_t{0}));
  };
  auto params = [&](const Player& p, const Match& m, const std::string& id, int other = 1) {
    return "&user_ids=" + std::to_string(p.id) + "," + std::to_string(other) + "&baskets=" + std::to_string(m.blue) + "," +
           std::to_string(m.red) + "&phone_id=" + p.phone + "&hash=" + p.hash() + "&match_id=" + id;
  };

  // Every result goes once with its replay; `cores` clients take the sends in turn.
  std::atomic<std::size_t> next{0};
  std::atomic<int> verified{0}, refused{0};
  std::mutex latMutex;
  std::vector<double> latencies;
  auto t0 = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < cores; ++c)
    clients.emplace_back([&] {
      httplib::Client cl("127.0.0.1", port);
      cl.set_read_timeout(600, 0);
      for (std::size_t j; (j = next++) < jobs.size();) {
        const Job& job = jobs[j];
        const Player& p = ps[job.player];
        const Match& m = job.match;
        std::string target = std::string(bp::wire::kGamePath) + "gameReplay" + params(p, m, job.id, job.other);
        auto sent = Clock::now();
        auto r = cl.Post(target.c_str(), "replay=" + bp::wire::base64Url(m.replay), "application/x-www-form-urlencoded");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        json reply = r ? json::parse(r->body, nullptr, false) : json();
        if (reply.value("verified", 0) == 1 && reply.value("counted", 0) == 1) {
          ++verified;
          std::lock_guard lock(latMutex);
          latencies.push_back(ms);
        } else {
          ++refused;
        }
      }
    });
  for (auto& t : clients) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

  // The same server, a plain result: what counting costs without the re-play.
  std::vector<double> plain;
  httplib::Client cl("127.0.0.1", port);
  for (int i = 0; i < std::min(players, 200); ++i) {
    const Player& p = ps[i];
    std::string id = startMatch(cl, p);
    auto sent = Clock::now();
    json reply = get(cl, std::string(bp::wire::kGamePath) + "gameData" + params(p, jobs[0].match, id));
    if (reply.value("counted", 0) == 1) plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }

  server.stop();
  serving.join();
  fs::remove_all(dir);

  std::printf("cores %d: %d results verified and counted, %d refused, in %.2f s: %.2f verified/s, %.2f per core\n",
              cores, verified.load(), refused.load(), seconds, verified / seconds, verified / seconds / cores);
  std::printf("result to counted, with its re-play: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(latencies, 0.5),
              percentile(latencies, 0.99), percentile(latencies, 1.0));
  std::printf("result to counted, plain gameData:   p50 %.2f ms, p99 %.2f ms\n", percentile(plain, 0.5),
              percentile(plain, 0.99));
  return refused.load() == 0 ? 0 : 1;
}
