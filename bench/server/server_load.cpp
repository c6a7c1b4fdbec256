// bp-server-load: seeds a store with a million players, starts brawlpitch-server on it (pinned to
// two cores when asked), and measures throughput and latency of getBoard, getMyInfo and gameData
// under concurrent keep-alive load on loopback, at one or more connection counts.
//
// Two ways to load it: closed (each connection sends its next request as soon as the last reply is
// in: the most the server does) or paced (--rate: the connections share a steady offered rate, and
// a request's latency counts from when it was due, so a stall is not hidden by the requests it held
// back). The last line is the ratio of the getBoard figures to their aim (above 1 meets it).
#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "bench/server/bench_seed.h"

using namespace bp::bench;

namespace {

// What the server process has used so far: CPU time of all its threads, and the read-type system
// calls (pread of store pages among them; socket receives are not counted here).
struct ProcessUse {
  double cpuSeconds = 0;
  long long readCalls = 0, writeCalls = 0;
};

ProcessUse processUse(pid_t pid) {
  ProcessUse u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
      if (i == 14) utime = std::stoll(f);
      if (i == 15) {
        stime = std::stoll(f);
        break;
      }
    }
    u.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value;
  while (io >> key >> value) {
    if (key == "syscr:") u.readCalls = value;
    if (key == "syscw:") u.writeCalls = value;
  }
  return u;
}

std::vector<int> parseList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(std::stoi(item));
  return out;
}

// Context switches and page faults of the server process over `seconds`, counted by perf (when it
// is installed and allowed): steadier than times on a loaded machine, and each switch is a thread
// handing a request on or waiting for one.
struct Counted {
  double switches = 0, faults = 0;
};

Counted perfCount(pid_t pid, double seconds) {
  Counted c;
  std::string cmd = "perf stat -x, -e context-switches,page-faults -p " + std::to_string(pid) + " -- sleep " +
                    std::to_string(seconds) + " 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return c;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    std::string text(line);
    auto comma = text.find(',');
    if (comma == std::string::npos) continue;
    double value = std::atof(text.substr(0, comma).c_str());
    if (text.find(",page-faults") != std::string::npos) c.faults = value;
    if (text.find(",context-switches") != std::string::npos) c.switches = value;
  }
  pclose(out);
  return c;
}

// The connections of one phase driven by a single thread over non-blocking sockets: each sends its
// next request once its last reply is whole (or, paced, at its due time). A thread per connection
// on one core spends the load's time switching between 64 threads, and its own queueing lands in
// every figure; this one costs a few microseconds a request and queues nowhere but in the server.
template <class MakeTarget>
void driveOneThread(int port, int connections, double rate, Clock::time_point t0, Clock::time_point end,
                    Clock::duration gap, MakeTarget&& makeTarget, std::vector<std::vector<double>>& lat,
                    std::atomic<long>& failures) {
  struct Conn {
    int fd = -1;
    std::string in;
    std::mt19937_64 rng;
    long n = 0;
    bool waiting = false, done = false;
    Clock::time_point sent, due;
  };
  std::vector<Conn> conns(connections);
  int ep = epoll_create1(0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int c = 0; c < connections; ++c) {
    Conn& k = conns[c];
    k.rng.seed(c * 7919 + 1);
    k.due = t0 + gap * c / connections;
    k.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(k.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(k.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      std::perror("connect");
      k.done = true;
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = static_cast<std::uint32_t>(c);
    epoll_ctl(ep, EPOLL_CTL_ADD, k.fd, &ev);
  }
  auto send = [&](int c, Clock::time_point from) {
    Conn& k = conns[c];
    std::string req = "GET " + makeTarget(c, connections, k.n++, k.rng) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    k.sent = from;
    k.waiting = true;
    for (std::size_t off = 0; off < req.size();) {
      ssize_t w = ::write(k.fd, req.data() + off, req.size() - off);
      if (w <= 0) {
        ++failures;
        k.done = true;
        k.waiting = false;
        return;
      }
      off += static_cast<std::size_t>(w);
    }
  };
  // Starts what is due: closed, every idle connection at once; paced, those whose time has come.
  auto startDue = [&](Clock::time_point now) {
    for (int c = 0; c < connections; ++c) {
      Conn& k = conns[c];
      if (k.done || k.waiting) continue;
      if (rate > 0) {
        if (k.due >= end) {
          k.done = true;
          continue;
        }
        if (k.due > now) continue;
        send(c, k.due);
        k.due += gap;
      } else if (now < end) {
        send(c, now);
      } else {
        k.done = true;
      }
    }
  };
  std::vector<epoll_event> events(connections);
  char buf[16384];
  for (;;) {
    auto now = Clock::now();
    startDue(now);
    bool busy = false;
    Clock::time_point next = Clock::time_point::max();
    for (const Conn& k : conns) {
      if (k.waiting) busy = true;
      else if (!k.done && rate > 0) next = std::min(next, k.due);
    }
    if (!busy && next == Clock::time_point::max()) break;
    // Replies still out after the end get a few seconds, then count as failed.
    if (now > end + std::chrono::seconds(5)) {
      for (const Conn& k : conns) failures += k.waiting ? 1 : 0;
      break;
    }
    int timeoutMs = next == Clock::time_point::max()
                        ? 100
                        : static_cast<int>(std::max<long long>(
                              0, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
    int ready = epoll_wait(ep, events.data(), connections, timeoutMs);
    for (int i = 0; i < ready; ++i) {
      int c = static_cast<int>(events[i].data.u32);
      Conn& k = conns[c];
      ssize_t r = ::read(k.fd, buf, sizeof buf);
      if (r <= 0) {
        failures += k.waiting ? 1 : 0;
        k.waiting = false;
        k.done = true;
        epoll_ctl(ep, EPOLL_CTL_DEL, k.fd, nullptr);
        continue;
      }
      k.in.append(buf, static_cast<std::size_t>(r));
      // A reply is whole once its head and Content-Length bytes of body are in.
      auto head = k.in.find("\r\n\r\n");
      if (head == std::string::npos) continue;
      auto at = k.in.find("Content-Length: ");
      if (at == std::string::npos || at > head) {
        ++failures;
        k.done = true;
        k.waiting = false;
        continue;
      }
      std::size_t length = std::strtoul(k.in.c_str() + at + 16, nullptr, 10);
      if (k.in.size() < head + 4 + length) continue;
      lat[c].push_back(seconds(Clock::now() - k.sent) * 1000.0);
      if (k.in.compare(0, 12, "HTTP/1.1 200") != 0 ||
          k.in.find("\"status\":1", head) == std::string::npos)
        ++failures;
      k.in.erase(0, head + 4 + length);
      k.waiting = false;
    }
  }
  for (Conn& k : conns)
    if (k.fd >= 0) ::close(k.fd);
  ::close(ep);
}

struct PhaseResult {
  std::string name;
  int connections = 0;
  double rate = 0, p99 = 0;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Load benchmark of the game server"};
  std::string db = "/tmp/bp-bench.db", serverBin, cpus = "0,1", connectionList = "16",
              phases = "getBoard,getMyInfo,gameData";
  std::int64_t players = 1000000;
  int identities = 10000, matchesEach = 20, serverWorkers = 16, serverThreads = 0, serverReaders = 0, rateFrom = 0;
  double duration = 10, offered = 0, aimP99 = 5, aimRate = 10000;
  bool perf = false;
  std::string loadCpus, client = "threads";
  int runs = 1;
  app.add_option("--db", db, "SQLite file (recreated) or a postgresql:// URL (a database bp_bench is recreated there)");
  app.add_option("--players", players, "demo players to seed");
  app.add_option("--identities", identities, "registered players the load acts as");
  app.add_option("--matches-each", matchesEach, "open matches made ready per identity for gameData");
  app.add_option("--connections", connectionList, "concurrent keep-alive connections; a list (4,16,64) runs each");
  app.add_option("--phases", phases,
                 "which requests to measure, in order (getBoard,getMyInfo,gameData; health: the floor of a round trip "
                 "through this load and the server's HTTP layer, touching no store)");
  app.add_option("--rate", offered, "requests per second offered in all, shared by the connections (0: closed loop)");
  app.add_option("--rate-from", rateFrom,
                 "pace only the runs with at least this many connections; fewer cannot offer the rate while each "
                 "waits for its reply, so they run flat out");
  app.add_option("--server-workers", serverWorkers, "the server's workers and store connections (its --threads)");
  app.add_option("--server-threads", serverThreads,
                 "the server's network threads, which answer SQLite's reads too (0: its default, one per core it may use)");
  app.add_option("--server-readers", serverReaders,
                 "the server's readers for PostgreSQL (its --read-threads; 0: its default, eight per core)");
  app.add_option("--seconds", duration, "length of each measured phase");
  app.add_option("--server", serverBin, "path of brawlpitch-server")->required();
  app.add_option("--cpus", cpus, "cores the server is pinned to (taskset list; empty: no pinning)");
  app.add_option("--load-cpus", loadCpus, "cores the load generator is pinned to once the store is seeded (empty: any)");
  app.add_option("--runs", runs, "runs of every phase in turn; the summary takes each one's median")->check(CLI::Range(1, 99));
  app.add_option("--aim-p99", aimP99, "getBoard's aim: p99 under this many ms ...");
  app.add_option("--aim-rate", aimRate, "... at this many requests per second or more");
  app.add_option("--client", client,
                 "how the load sends: threads (one per connection, blocking) or one (a single thread over all "
                 "connections, non-blocking)")
      ->check(CLI::IsMember({"threads", "one"}));
  app.add_flag("--perf", perf, "count the server's context switches and page faults a request (perf stat)");
  CLI11_PARSE(app, argc, argv);

  // 1. A fresh store: demo players, then the identities with open matches, in bulk.
  DbOptions options;
  std::vector<Identity> ids = seedStore(db, "bp_bench", players, identities, matchesEach, options);

  // 2. The server as its own process, on its own cores. The limits per address are raised: all of
  // the load comes from one address.
  std::vector<std::string> serverArgs = {"--threads", std::to_string(serverWorkers), "--address-rate-per-second", "0",
                                         "--rate-per-second", "0", "--max-connections-per-address", "100000"};
  if (serverThreads > 0) serverArgs.insert(serverArgs.end(), {"--server-threads", std::to_string(serverThreads)});
  if (serverReaders > 0) serverArgs.insert(serverArgs.end(), {"--read-threads", std::to_string(serverReaders)});
  ServerProcess server = launchServer(serverBin, options.url, cpus, serverArgs);
  const int port = server.port;
  if (!port) return 1;
  // The load's own threads stay off the server's cores, so the two never trade time slices.
  if (!loadCpus.empty()) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : parseList(loadCpus)) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("sched_setaffinity");
  }

  // Each identity's open matches are used up in order across every gameData phase, so a later
  // phase never reports a result for a match an earlier one closed.
  std::unique_ptr<std::atomic<std::size_t>[]> nextMatch(new std::atomic<std::size_t>[ids.size()]);
  for (std::size_t i = 0; i < ids.size(); ++i) nextMatch[i] = 0;

  // 3. Phases: each connection is a thread that sends one request at a time.
  const std::string game(bp::wire::kGamePath);
  const std::string health(bp::wire::kHealthPath);
  const std::int64_t pages = (players + identities + 9) / 10;
  std::vector<PhaseResult> results;
  auto phase = [&](const std::string& name, int connections, auto makeTarget) {
    const double rate = connections >= rateFrom ? offered : 0;
    std::vector<std::vector<double>> lat(connections);
    std::atomic<long> failures{0};
    std::vector<std::thread> threads;
    const auto gap = rate > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(connections / rate))
                              : Clock::duration::zero();
    ProcessUse before = processUse(server.pid);
    Counted counted;
    std::thread counter;
    // The middle of the phase, away from its start and end.
    if (perf) counter = std::thread([&] { std::this_thread::sleep_for(std::chrono::duration<double>(duration * 0.2));
                                          counted = perfCount(server.pid, duration * 0.6); });
    auto t0 = Clock::now();
    auto end = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
    if (client == "one") {
      driveOneThread(port, connections, rate, t0, end, gap,
                     [&](int c, int n, long k, std::mt19937_64& rng) {
                       return name == "health" ? health : game + makeTarget(c, n, k, rng);
                     },
                     lat, failures);
    }
    for (int c = 0; c < connections && client == "threads"; ++c) {
      threads.emplace_back([&, c] {
        httplib::Client http("127.0.0.1", port);
        http.set_keep_alive(true);
        std::mt19937_64 rng(c * 7919 + 1);
        // Paced connections start spread over one gap, so the offered load is even.
        auto due = t0 + gap * c / connections;
        for (long n = 0; n < 10'000'000; ++n) {
          if (rate > 0) {
            due += gap;
            if (due >= end) break;
            std::this_thread::sleep_until(due);
          } else if (Clock::now() >= end) {
            break;
          }
          std::string target = name == "health" ? health : game + makeTarget(c, connections, n, rng);
          auto t = rate > 0 ? due : Clock::now();
          auto r = http.Get(target.c_str());
          lat[c].push_back(seconds(Clock::now() - t) * 1000.0);
          if (!r || r->body.find("\"status\":1") == std::string::npos) ++failures;
        }
      });
    }
    for (auto& t : threads) t.join();
    double wall = seconds(Clock::now() - t0);
    if (counter.joinable()) counter.join();
    ProcessUse after = processUse(server.pid);
    std::vector<double> all;
    for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))]; };
    double n = std::max<double>(1, static_cast<double>(all.size()));
    std::printf("%-6s %-7s %-10s %3d conn %8zu requests %9.0f req/s  p50 %6.2f ms  p99 %6.2f ms  p99.9 %6.2f ms  max %7.2f ms  "
                "failed %ld  server %5.1f us cpu, %4.2f reads, %4.2f writes a request\n",
                rate > 0 ? "paced" : "flat", client.c_str(), name.c_str(), connections, all.size(), all.size() / wall, pct(0.5), pct(0.99), pct(0.999),
                all.empty() ? 0 : all.back(), failures.load(), (after.cpuSeconds - before.cpuSeconds) * 1e6 / n,
                (after.readCalls - before.readCalls) / n, (after.writeCalls - before.writeCalls) / n);
    if (perf) {
      // The counted window's share of the requests, taken as the same rate.
      double inWindow = std::max(1.0, all.size() * 0.6 * duration / wall);
      std::printf("%-10s %3d conn   server %.2f context switches, %.2f page faults a request\n", name.c_str(),
                  connections, counted.switches / inWindow, counted.faults / inWindow);
    }
    std::fflush(stdout);
    results.push_back({name, connections, all.size() / wall, pct(0.99)});
  };
  auto pick = [&](long n, std::mt19937_64& rng) -> const Identity& { return ids[rng() % ids.size()]; };
  auto getBoard = [&](int, int, long n, std::mt19937_64& rng) {
    const Identity& id = pick(n, rng);
    return "getBoard&user_id=" + std::to_string(id.id) + "&page=" + std::to_string(1 + rng() % pages) + "&hash=" + id.hash;
  };
  auto getMyInfo = [&](int, int, long n, std::mt19937_64& rng) {
    const Identity& id = pick(n, rng);
    return "getMyInfo&user_id=" + std::to_string(id.id) + "&phone_id=" + id.phone + "&hash=" + id.hash;
  };
  // Each connection owns its share of identities, so every result closes one of their open
  // matches, named by the match id as the game's client does.
  auto gameData = [&](int c, int connections, long n, std::mt19937_64& rng) {
    std::size_t share = std::max<std::size_t>(1, ids.size() / connections);
    std::size_t at = (c * share + n % share) % ids.size();
    const Identity& id = ids[at];
    std::size_t k = nextMatch[at]++;
    std::int64_t match = id.openMatches.empty() ? 0 : id.openMatches[k % id.openMatches.size()];
    bool win = rng() % 2;
    return "gameData&user_ids=" + std::to_string(id.id) + "," + std::to_string(id.opponent) + "&baskets=" +
           (win ? "3,1" : "1,3") + "&phone_id=" + id.phone + "&hash=" + id.hash + "&match_id=" + std::to_string(match);
  };
  // Runs take turns (every phase and count once, then again), so a slow moment of the machine
  // lands on one run of each rather than on all runs of one.
  for (int run = 0; run < runs; ++run) {
    std::stringstream names(phases);
    for (std::string name; std::getline(names, name, ',');) {
      for (int connections : parseList(connectionList)) {
        if (name == "getBoard")
          phase(name, connections, getBoard);
        else if (name == "getMyInfo")
          phase(name, connections, getMyInfo);
        else if (name == "gameData")
          phase(name, connections, gameData);
        else if (name == "health")
          phase(name, connections, getBoard);
        else
          std::fprintf(stderr, "no phase %s\n", name.c_str());
      }
    }
  }
  if (runs > 1) {
    // The median run of each phase and count, by rate and by p99 taken apart.
    std::vector<PhaseResult> medians;
    for (const auto& r : results) {
      if (std::any_of(medians.begin(), medians.end(),
                      [&](const PhaseResult& m) { return m.name == r.name && m.connections == r.connections; }))
        continue;
      std::vector<double> rates, p99s;
      for (const auto& o : results)
        if (o.name == r.name && o.connections == r.connections) rates.push_back(o.rate), p99s.push_back(o.p99);
      std::sort(rates.begin(), rates.end());
      std::sort(p99s.begin(), p99s.end());
      medians.push_back({r.name, r.connections, rates[rates.size() / 2], p99s[p99s.size() / 2]});
      std::printf("median of %zu  %-10s %3d conn %9.0f req/s  p99 %6.2f ms\n", rates.size(), r.name.c_str(),
                  r.connections, medians.back().rate, medians.back().p99);
    }
    results = std::move(medians);
  }

  server.stop();
  // The worst getBoard run (the medians, with several runs) decides: its p99 against the aim, and its rate against the aim's rate.
  double ratio = 0;
  const PhaseResult* worst = nullptr;
  for (const auto& r : results) {
    if (r.name != "getBoard") continue;
    double q = std::min(r.p99 > 0 ? aimP99 / r.p99 : 0.0, r.rate / aimRate);
    if (!worst || q < ratio) ratio = q, worst = &r;
  }
  if (worst)
    std::printf("ratio to aim %.2f (getBoard p99 %.2f ms at %.0f req/s over %d connections; aim p99 under %.1f ms at "
                "%.0f req/s)\n",
                ratio, worst->p99, worst->rate, worst->connections, aimP99, aimRate);
  return 0;
}
