// The brawlpitch-server program itself: starts on a free loopback port, answers health, stops on
// SIGTERM with everything it acknowledged kept.
#include "server_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace bp::test {

namespace {

// Has no destructor: whoever launches a child must also reap it, through stop() or waitpid. A port
// of 0 means the program ended its output without naming one.
struct Child {
  pid_t pid = -1;
  int port = 0;
};

// Forks and runs the server with its standard output on a pipe, then blocks until the first line
// arrives and takes the port from it.
Child launch(const std::string& db, const std::vector<std::string>& extra = {}) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::string bin = std::string(BP_BINARY_DIR) + "/server/brawlpitch-server";
    // Port 0 lets the system pick a free port, which is why the real one has to be read back from
    // the output.
    std::vector<std::string> args = {bin, "--listen", "127.0.0.1:0", "--db", db, "--seed-players", "30", "--shortest-match", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers lead into the strings of args, so args must not change from here until execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output that
    // fork copied from the test process.
    _exit(127);
  }
  // While the parent holds the write end, a child that dies silently would never cause end of
  // file, and fgets below would wait forever.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  if (fgets(line, sizeof line, f)) {
    std::string s = line;
    auto colon = s.rfind(':');
    if (colon != std::string::npos) c.port = std::atoi(s.c_str() + colon + 1);
  }
  // Closes out[0] as well, since fdopen took it over.
  fclose(f);
  return c;
}

// Waits without a time limit and returns the raw wait status, to be read with WIFEXITED and
// WEXITSTATUS.
int stop(Child& c) {
  kill(c.pid, SIGTERM);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return status;
}

}  // namespace

class Process : public ServerTest {};

TEST_P(Process, StopsOnSigtermAndKeepsWhatItAcknowledged) {
  // Both launches get this same url; that is what lets the second one find the first one's data.
  std::string db = baseConfig().db.url;
  Child c = launch(db);
  ASSERT_GT(c.port, 0);
  httplib::Client http("127.0.0.1", c.port);
  auto health = http.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(json::parse(health->body)["players"], 30);

  const std::string phone = "555111", game = std::string(wire::kGamePath);
  ASSERT_TRUE(http.Get((game + "openGame&phone_id=" + phone + "&hash=" + tokenFor(phone)).c_str()));
  auto reg = json::parse(http.Get((game + "saveName&username=Survivor&hash=" + tokenFor(phone)).c_str())->body);
  Player me{reg["user_id"], phone, "Survivor"};
  const std::string start = game + "startGame&user_id=" + std::to_string(me.id) + "&other_user=1&phone_id=" + phone + "&hash=" + me.hash();
  const std::string end = game + "gameData&user_ids=" + std::to_string(me.id) + ",1&baskets=3,1&phone_id=" + phone + "&hash=" + me.hash();
  // Counts just the results the server confirmed as counted, since those are the ones it must
  // still have after the restart.
  int acknowledged = 0;
  for (int i = 0; i < 20; ++i) {
    http.Get(start.c_str());
    auto r = http.Get(end.c_str());
    if (r && json::parse(r->body).value("counted", 0) == 1) ++acknowledged;
  }
  EXPECT_EQ(acknowledged, 20);
  int status = stop(c);
  // An exit code means something only after a normal exit; a process killed by SIGTERM itself
  // would fail here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Started again on the same store, without seeding twice.
  Child again = launch(db);
  ASSERT_GT(again.port, 0);
  httplib::Client http2("127.0.0.1", again.port);
  // 30 seeded players and Survivor. The second launch passes --seed-players 30 too, so seeding
  // again would show as a larger number.
  EXPECT_EQ(json::parse(http2.Get("/health")->body)["players"], 31);
  auto info = json::parse(http2.Get((game + "getMyInfo&user_id=" + std::to_string(me.id) + "&phone_id=" + phone + "&hash=" + me.hash()).c_str())->body);
  EXPECT_EQ(info["win"], 20);
  // 1500: a win lost in the shutdown would leave less, one counted twice would leave more.
  EXPECT_EQ(info["score"], 1000 + 20 * 25);
  EXPECT_EQ(WEXITSTATUS(stop(again)), 0);
}

TEST_P(Process, ThreadSettingsAreTakenOrRefusedAtTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool starts;
  };
  const Case cases[] = {
      {{"--server-threads", "1"}, true},
      {{"--server-threads", "0"}, true},  // one a core
      {{"--network-threads", "3"}, true},  // the older name of the same setting
      {{"--server-threads", "1", "--threads", "1"}, true},
      {{"--server-threads", "-1"}, false},
      {{"--server-threads", "many"}, false},
  };
  const std::string db = baseConfig().db.url;
  int n = 0;
  for (const Case& c : cases) {
    // Refused cases count too. The number goes into the phone and the nickname, which must differ
    // between cases because they all share one store.
    ++n;
    const std::string what = c.args[0] + " " + c.args[1];
    Child child = launch(db, c.args);
    if (!c.starts) {
      // The program quit before printing an address, so launch met end of file and left the port
      // at 0.
      EXPECT_EQ(child.port, 0) << what;
      int status = 0;
      // The child ends by itself here, so it is reaped without a signal.
      waitpid(child.pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << what;
      continue;
    }
    ASSERT_GT(child.port, 0) << what;
    httplib::Client http("127.0.0.1", child.port);
    // Writes (answered by a worker) and a read (by a network thread) on one connection.
    const std::string game(wire::kGamePath), phone = std::to_string(555200 + n), nick = "Threads" + std::to_string(n);
    auto open = http.Get((game + "openGame&phone_id=" + phone + "&hash=" + tokenFor(phone)).c_str());
    ASSERT_TRUE(open) << what;
    auto reg = http.Get((game + "saveName&username=" + nick + "&hash=" + tokenFor(phone)).c_str());
    ASSERT_TRUE(reg) << what;
    // A refusal carrying no user_id falls back to 0 and fails the check below with the reply
    // printed, instead of throwing.
    const std::int64_t id = json::parse(reg->body).value("user_id", std::int64_t{0});
    ASSERT_GT(id, 0) << reg->body;
    Player me{id, phone, nick};
    auto board = http.Get((game + "getBoard&user_id=" + std::to_string(id) + "&page=1&hash=" + me.hash()).c_str());
    ASSERT_TRUE(board) << what;
    // The 30 seeded players alone fill the first page of ten.
    EXPECT_EQ(json::parse(board->body)["users"].size(), 10u) << board->body;
    EXPECT_EQ(WEXITSTATUS(stop(child)), 0) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, Process, BP_STORES);

}  // namespace bp::test
