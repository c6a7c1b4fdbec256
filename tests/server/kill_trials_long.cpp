// Crash trials of the real server program: players play bursts of matches, the server is killed
// with SIGKILL at a random moment and started again on the same store, and the players send again
// whatever got no reply. Afterwards every acknowledged result must be in the store, none counted
// twice, each one's effect on the player's row complete, and no stray open match left behind.
// Half the players echo the match id, half speak the old format. Long: about a second a trial.
//   BP_KILL_TRIALS (default 200) trials on SQLite; BP_KILL_TRIALS_PG (default 50) on PostgreSQL
//   when BP_TEST_PG_URL is set.
#include "server_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <set>

#include "server/db.h"

namespace bp::test {

namespace {

constexpr int kPlayers = 8;
constexpr int kMatchesEach = 12;
constexpr int kOpponents = 3;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

struct Process {
  pid_t pid = -1;
  int port = 0;
};

// Starts brawlpitch-server on `db`; port 0 picks one. Returns once it listens.
Process launch(const std::string& db, int port) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  Process p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    std::string bin = std::string(BP_BINARY_DIR) + "/server/brawlpitch-server";
    std::string listen = "127.0.0.1:" + std::to_string(port);
    execl(bin.c_str(), bin.c_str(), "--listen", listen.c_str(), "--db", db.c_str(), "--seed-players",
          std::to_string(kOpponents).c_str(), "--threads", "8", "--rate-per-second", "0", "--address-rate-per-second", "0",
          "--guess-rate-per-second", "0", "--shortest-match", "0", nullptr);
    _exit(127);
  }
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  if (fgets(line, sizeof line, f)) {
    std::string s = line;
    auto colon = s.rfind(':');
    if (colon != std::string::npos) p.port = std::atoi(s.c_str() + colon + 1);
  }
  fclose(f);
  return p;
}

int finish(Process& p, int sig) {
  kill(p.pid, sig);
  int status = 0;
  waitpid(p.pid, &status, 0);
  return status;
}

struct Tally {
  std::atomic<long> trials{0}, acknowledged{0}, resentAfterFailure{0}, extraResends{0}, duplicatesAcknowledged{0};
  std::atomic<long> killedMidBurst{0};
  std::atomic<long> lost{0}, countedTwice{0}, halfApplied{0}, strayMatches{0}, refused{0};
};

struct Played {
  std::int64_t matchId = 0;
  int own = 0, theirs = 0, counted = 0;
  bool acknowledged = false;
};

// One player's burst: every request is sent until it gets a reply, as a client does after a
// time-out; a third of the results are sent once more on purpose, as after a lost reply.
std::vector<Played> playBurst(const std::atomic<int>& port, const Player& me, bool echo, std::uint64_t seed, Tally& tally,
                              std::atomic<bool>& giveUp, std::atomic<long>& replies) {
  std::mt19937_64 rng(seed);
  std::vector<Played> played;
  const std::string g(wire::kGamePath), auth = "&phone_id=" + me.phone + "&hash=" + me.hash();
  auto send = [&](const std::string& target) -> json {
    for (int attempt = 0; !giveUp; ++attempt) {
      httplib::Client c("127.0.0.1", port.load());
      c.set_connection_timeout(1, 0);
      c.set_read_timeout(3, 0);
      auto r = c.Get(target.c_str());
      if (r && r->status == 200) {
        ++replies;
        return json::parse(r->body, nullptr, false);
      }
      if (attempt == 0) ++tally.resentAfterFailure;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return json();
  };
  for (int m = 0; m < kMatchesEach && !giveUp; ++m) {
    const std::int64_t opponent = 1 + static_cast<std::int64_t>(rng() % kOpponents);
    Played p;
    p.own = static_cast<int>(rng() % 4);
    p.theirs = static_cast<int>(rng() % 4);
    auto start = send(g + "startGame&user_id=" + std::to_string(me.id) + "&other_user=" + std::to_string(opponent) + auth);
    if (start.value("status", 0) != 1) {
      ++tally.refused;
      break;
    }
    p.matchId = start["match_id"];
    std::string result = g + "gameData&user_ids=" + std::to_string(me.id) + "," + std::to_string(opponent) + "&baskets=" +
                         std::to_string(p.own) + "," + std::to_string(p.theirs) + auth;
    if (echo) result += "&match_id=" + std::to_string(p.matchId);
    int copies = rng() % 3 == 0 ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      auto reply = send(result);
      if (reply.value("status", 0) != 1) {
        ++tally.refused;
        break;
      }
      p.acknowledged = true;
      p.counted += reply.value("counted", 0);
      if (c > 0) {
        ++tally.extraResends;
        tally.duplicatesAcknowledged += reply.value("counted", 1) == 0;
      }
    }
    tally.acknowledged += p.acknowledged;
    played.push_back(p);
  }
  return played;
}

// Compares the store with what the players were told.
void audit(const server::DbOptions& options, const std::vector<Player>& players, const std::vector<std::vector<Played>>& played,
           Tally& tally) {
  auto db = server::openDb(options);
  for (std::size_t i = 0; i < players.size(); ++i) {
    auto rows = db->query("SELECT id, open, own_goals, other_goals FROM matches WHERE user_id = ? ORDER BY id", {players[i].id});
    std::map<std::int64_t, const server::Row*> byId;
    for (const auto& row : rows) byId[row.integer(0)] = &row;
    std::set<std::int64_t> claimed;
    for (const Played& p : played[i]) {
      if (p.counted > 1) ++tally.countedTwice;
      if (!claimed.insert(p.matchId).second) ++tally.countedTwice;  // two matches landed on one row
      auto it = byId.find(p.matchId);
      bool stored = it != byId.end() && it->second->integer(1) == 0 && !it->second->isNull(2) &&
                    it->second->integer(2) == p.own && it->second->integer(3) == p.theirs;
      if (p.acknowledged && !stored) ++tally.lost;
    }
    tally.strayMatches += static_cast<long>(rows.size()) - static_cast<long>(played[i].size());
    // The player's row must be exactly what the stored results add up to, in order.
    std::int64_t score = 1000, win = 0, loss = 0;
    for (const auto& row : rows) {
      if (row.integer(1) != 0 || row.isNull(2)) continue;
      std::int64_t own = row.integer(2), theirs = row.integer(3);
      if (own == theirs) continue;
      score = std::max<std::int64_t>(0, score + (own > theirs ? 25 : -25));
      (own > theirs ? win : loss) += 1;
    }
    auto me = db->query("SELECT score, win, loss FROM users WHERE id = ?", {players[i].id});
    if (me.empty() || me[0].integer(0) != score || me[0].integer(1) != win || me[0].integer(2) != loss) ++tally.halfApplied;
  }
}

}  // namespace

class KillTrials : public ServerTest {};

TEST_P(KillTrials, NothingAcknowledgedIsLostOrCountedTwice) {
  const bool pg = GetParam() == "postgresql";
  const int trials = pg ? envInt("BP_KILL_TRIALS_PG", 50) : envInt("BP_KILL_TRIALS", 200);
  Tally tally;
  std::mt19937_64 rng(std::random_device{}());
  int port = 0;
  for (int trial = 0; trial < trials; ++trial) {
    // A fresh store for each trial.
    freshStore();
    const std::string db = baseConfig().db.url;
    Process server = launch(db, port);
    ASSERT_GT(server.port, 0) << "trial " << trial;
    port = server.port;
    std::atomic<int> livePort{port};

    std::vector<Player> players(kPlayers);
    {
      httplib::Client c("127.0.0.1", port);
      for (int i = 0; i < kPlayers; ++i) {
        Player& p = players[i];
        p.phone = std::to_string(200000 + trial * kPlayers + i);
        p.nick = "Crash" + std::to_string(trial) + "_" + std::to_string(i);
        const std::string g(wire::kGamePath);
        ASSERT_TRUE(c.Get((g + "openGame&phone_id=" + p.phone + "&hash=" + tokenFor(p.phone)).c_str()));
        auto reg = c.Get((g + "saveName&username=" + p.nick + "&hash=" + tokenFor(p.phone)).c_str());
        ASSERT_TRUE(reg);
        p.id = json::parse(reg->body).value("user_id", std::int64_t{0});
        ASSERT_GT(p.id, 0);
      }
    }

    const long resentBefore = tally.resentAfterFailure;
    std::vector<std::vector<Played>> played(kPlayers);
    std::atomic<bool> giveUp{false};
    std::atomic<long> replies{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kPlayers; ++i)
      clients.emplace_back([&, i, seed = rng()] {
        played[i] = playBurst(livePort, players[i], i % 2 == 0, seed, tally, giveUp, replies);
      });
    // The kill lands anywhere in the burst (after a random number of its replies, give or take a
    // millisecond), and the server comes straight back on the same store.
    const long killAfter = 1 + static_cast<long>(rng() % (kPlayers * kMatchesEach * 2));
    for (int i = 0; i < 20000 && replies < killAfter; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 1000));
    finish(server, SIGKILL);
    server = launch(db, port);
    EXPECT_EQ(server.port, port) << "trial " << trial;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::thread watchdog([&] {
      while (std::chrono::steady_clock::now() < deadline && !giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      giveUp = true;
    });
    for (auto& t : clients) t.join();
    bool timedOut = giveUp.exchange(true);
    watchdog.join();
    ASSERT_FALSE(timedOut) << "trial " << trial << ": the burst did not finish after the restart";
    if (tally.resentAfterFailure > resentBefore) ++tally.killedMidBurst;
    int status = finish(server, SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial << ": stopped with status " << status;
    server::DbOptions options{db};
    audit(options, players, played, tally);
    ++tally.trials;
  }
  std::printf("kill trials on %s: %ld trials, each with one SIGKILL (%ld of them with requests in flight); %ld results acknowledged, %ld requests resent "
              "after getting no reply, %ld results resent on purpose (%ld acknowledged as already counted); "
              "lost %ld, counted twice %ld, half-applied %ld, stray matches %ld, refused %ld\n",
              GetParam().c_str(), tally.trials.load(), tally.killedMidBurst.load(), tally.acknowledged.load(), tally.resentAfterFailure.load(),
              tally.extraResends.load(), tally.duplicatesAcknowledged.load(), tally.lost.load(), tally.countedTwice.load(),
              tally.halfApplied.load(), tally.strayMatches.load(), tally.refused.load());
  EXPECT_EQ(tally.lost, 0);
  EXPECT_EQ(tally.countedTwice, 0);
  EXPECT_EQ(tally.halfApplied, 0);
  EXPECT_EQ(tally.strayMatches, 0);
  EXPECT_EQ(tally.refused, 0);
  EXPECT_EQ(tally.duplicatesAcknowledged, tally.extraResends);
  EXPECT_GE(tally.killedMidBurst * 4, tally.trials * 3) << "most kills should land inside a burst";
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTrials, BP_STORES);

}  // namespace bp::test
