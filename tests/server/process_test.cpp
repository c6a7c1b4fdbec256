// The brawlpitch-server program itself: starts on a free loopback port, answers health, stops on
// SIGTERM with everything it acknowledged kept.
#include "server_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace bp::test {

namespace {

struct Child {
  pid_t pid = -1;
  int port = 0;
};

Child launch(const std::string& db) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::string bin = std::string(BP_BINARY_DIR) + "/server/brawlpitch-server";
    execl(bin.c_str(), bin.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(), "--seed-players", "30", "--shortest-match", "0",
          nullptr);
    _exit(127);
  }
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  if (fgets(line, sizeof line, f)) {
    std::string s = line;
    auto colon = s.rfind(':');
    if (colon != std::string::npos) c.port = std::atoi(s.c_str() + colon + 1);
  }
  fclose(f);
  return c;
}

int stop(Child& c) {
  kill(c.pid, SIGTERM);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return status;
}

}  // namespace

class Process : public ServerTest {};

TEST_P(Process, StopsOnSigtermAndKeepsWhatItAcknowledged) {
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
  int acknowledged = 0;
  for (int i = 0; i < 20; ++i) {
    http.Get(start.c_str());
    auto r = http.Get(end.c_str());
    if (r && json::parse(r->body).value("counted", 0) == 1) ++acknowledged;
  }
  EXPECT_EQ(acknowledged, 20);
  int status = stop(c);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Started again on the same store, without seeding twice.
  Child again = launch(db);
  ASSERT_GT(again.port, 0);
  httplib::Client http2("127.0.0.1", again.port);
  EXPECT_EQ(json::parse(http2.Get("/health")->body)["players"], 31);
  auto info = json::parse(http2.Get((game + "getMyInfo&user_id=" + std::to_string(me.id) + "&phone_id=" + phone + "&hash=" + me.hash()).c_str())->body);
  EXPECT_EQ(info["win"], 20);
  EXPECT_EQ(info["score"], 1000 + 20 * 25);
  EXPECT_EQ(WEXITSTATUS(stop(again)), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, Process, BP_STORES);

}  // namespace bp::test
