// Results the server re-plays before it counts them: the real server on loopback runs the real game
// program on the replay of a match the game really played, in a worker process of its own.
#include "server_fixture.h"
#include "tests/run_game.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>

#include "server/db.h"
#include "server/game_service.h"
#include "server/replay_verifier.h"

namespace bp::test {

namespace {

// The game built beside this test; BP_TEST_GAME names another build of it.
const std::string kGame = std::getenv("BP_TEST_GAME") ? std::getenv("BP_TEST_GAME")
                                                      : std::string(BP_BINARY_DIR) + "/app/brawlpitch";

constexpr bool kSanitized = bp::testing::kSanitizedBuild;

struct PlayedMatch {
  std::string replay;  // the file's bytes
  int blue = 0, red = 0;
};

// Plays a single-player match headless to its end with the real game, keeping its replay.
PlayedMatch playMatch(const std::filesystem::path& dir, std::uint64_t seed) {
  auto file = dir / ("match-" + std::to_string(seed) + ".replay");
  std::string cmd = kGame + " --headless --mode single --seed " + std::to_string(seed) + " --until-end --summary --record " +
                    file.string() + " --data-dir " + (dir / ("data-" + std::to_string(seed))).string() + " 2>/dev/null";
  PlayedMatch m;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return m;
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  server::Verdict v;
  EXPECT_TRUE(server::readMatchSummary(out, v)) << out;
  m.blue = v.blueGoals;
  m.red = v.redGoals;
  std::ifstream in(file, std::ios::binary);
  m.replay.assign(std::istreambuf_iterator<char>(in), {});
  return m;
}

bool gamePlaysReplays() {
  FILE* p = popen((kGame + " --help 2>&1").c_str(), "r");
  if (!p) return false;
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out.find("--replay") != std::string::npos && out.find("--record") != std::string::npos;
}

// No worker is left over, running or unreaped: the server (this process) has no child at all.
bool noChildren() {
  int status = 0;
  return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

class ReplayVerify : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists(kGame)) GTEST_SKIP() << kGame << " is not built";
    if (!gamePlaysReplays()) GTEST_SKIP() << kGame << " has no --replay";
    scratch_ = std::filesystem::temp_directory_path() / ("bp_replay_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_ / "workers");
  }
  void TearDown() override {
    ServerTest::TearDown();
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
  }

  server::ServerConfig verifyingConfig() {
    auto c = baseConfig();
    c.verifier.executable = kGame;
    c.verifier.scratch = (scratch_ / "workers").string();
    return c;
  }

  const PlayedMatch& match(std::uint64_t seed) {
    if (!matches_.count(seed)) matches_[seed] = playMatch(scratch_, seed);
    return matches_[seed];
  }

  json sendReplay(const Player& p, std::int64_t other, int own, int theirs, const std::string& replay,
                  const std::string& matchId = "") {
    std::string target = std::string(wire::kGamePath) + "gameReplay&user_ids=" + std::to_string(p.id) + "," +
                         std::to_string(other) + "&baskets=" + std::to_string(own) + "," + std::to_string(theirs) +
                         "&phone_id=" + p.phone + "&hash=" + p.hash() + (matchId.empty() ? "" : "&match_id=" + matchId);
    std::string body = "replay=" + wire::base64Url(replay);
    auto res = running_->client().Post(target.c_str(), body, "application/x-www-form-urlencoded");
    if (!res) ADD_FAILURE() << "no reply";
    return res ? json::parse(res->body, nullptr, false) : json();
  }

  bool workersFolderEmpty() const { return std::filesystem::is_empty(scratch_ / "workers"); }

  std::filesystem::path scratch_;
  std::map<std::uint64_t, PlayedMatch> matches_;
};

TEST_P(ReplayVerify, AnHonestResultIsReplayedAndCountedOnceAndTheBoardSaysSo) {
  // A sanitized game re-plays a whole match slower than a request waits for its answer.
  if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers; the plain build plays it";
  startServer(verifyingConfig(), 5);
  Player me = registerPlayer("Honest");
  auto start = startGame(me, 3);
  const std::string id = std::to_string(start["match_id"].get<std::int64_t>());
  // The match is played from the seed the server issued with it.
  ASSERT_TRUE(start[std::string(wire::kSeedMember)].is_number_unsigned()) << start.dump();
  const PlayedMatch& m = match(start[std::string(wire::kSeedMember)].get<std::uint64_t>());
  ASSERT_FALSE(m.replay.empty());
  ASSERT_NE(m.blue, m.red);

  auto reply = sendReplay(me, 3, m.blue, m.red, m.replay, id);
  EXPECT_EQ(reply["status"], 1) << reply.dump();
  EXPECT_EQ(reply["counted"], 1);
  EXPECT_EQ(reply["verified"], 1);
  // The reply was lost and the client sends it again: acknowledged, not counted twice.
  auto again = sendReplay(me, 3, m.blue, m.red, m.replay, id);
  EXPECT_EQ(again["counted"], 0) << again.dump();
  EXPECT_EQ(again["verified"], 1);

  auto info = myInfo(me);
  EXPECT_EQ(info["win"], m.blue > m.red ? 1 : 0);
  EXPECT_EQ(info["loss"], m.blue > m.red ? 0 : 1);
  EXPECT_EQ(info["user_status"], 0);
  bool found = false;
  auto page = board(me, 1);
  for (const auto& row : page["users"])
    if (row["is_me"] == 1) {
      found = true;
      EXPECT_EQ(row["verified"], 1);
    } else {
      EXPECT_EQ(row["verified"], 0);  // demo players never sent a replay
    }
  EXPECT_TRUE(found) << page.dump();
  EXPECT_TRUE(noChildren());
  EXPECT_TRUE(workersFolderEmpty());
}

TEST_P(ReplayVerify, AForgedScoreIsRefusedAndCountsNothing) {
  // A sanitized game re-plays a whole match slower than a request waits for its answer.
  if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers; the plain build plays it";
  startServer(verifyingConfig(), 5);
  Player me = registerPlayer("Forger");
  auto start = startGame(me, 3);
  const std::string id = std::to_string(start["match_id"].get<std::int64_t>());
  const std::uint64_t seed = start[std::string(wire::kSeedMember)].get<std::uint64_t>();
  const PlayedMatch& m = match(seed);
  // A true replay of a match played from a seed of the player's own choosing (the one they won,
  // of many played offline) proves nothing about this match, whatever its score.
  const PlayedMatch& shopped = match(seed + 1);
  auto other = sendReplay(me, 3, shopped.blue, shopped.red, shopped.replay, id);
  EXPECT_EQ(other["code"], "replay_wrong_seed") << other.dump();
  // The player's side is blue in a single-player match: each forgery claims something else.
  const struct {
    int own, theirs;
  } forged[] = {{m.red, m.blue}, {m.blue + 1, m.red}, {3, 0}, {m.blue, m.blue}};
  for (auto f : forged) {
    if (f.own == m.blue && f.theirs == m.red) continue;
    auto reply = sendReplay(me, 3, f.own, f.theirs, m.replay, id);
    EXPECT_EQ(reply["status"], 0) << f.own << "-" << f.theirs;
    EXPECT_EQ(reply["code"], "replay_mismatch") << reply.dump();
  }
  auto info = myInfo(me);
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(info["win"], 0);
  EXPECT_EQ(info["loss"], 0);
  EXPECT_EQ(info["user_status"], 1);  // still open: the true result may yet come

  // The true result still lands; the same replay then proves nothing for a second match.
  EXPECT_EQ(sendReplay(me, 3, m.blue, m.red, m.replay, id)["counted"], 1);
  const std::string next = std::to_string(startGame(me, 3)["match_id"].get<std::int64_t>());
  EXPECT_EQ(sendReplay(me, 3, m.blue, m.red, m.replay, next)["code"], "replay_reused");
  EXPECT_EQ(myInfo(me)["user_status"], 1);
}

TEST_P(ReplayVerify, AReplayPastItsTimeIsRefusedAndItsWorkerIsGone) {
  auto c = verifyingConfig();
  c.verifier.wall = std::chrono::milliseconds(50);  // a whole match takes several times that
  startServer(c, 5);
  const PlayedMatch& m = match(3);
  Player me = registerPlayer("Slowcoach");
  const std::string id = std::to_string(startGame(me, 3)["match_id"].get<std::int64_t>());
  auto reply = sendReplay(me, 3, m.blue, m.red, m.replay, id);
  EXPECT_EQ(reply["code"], "replay_too_long") << reply.dump();
  EXPECT_TRUE(noChildren());
  EXPECT_TRUE(workersFolderEmpty());
  EXPECT_EQ(myInfo(me)["user_status"], 1);
  EXPECT_EQ(myInfo(me)["win"].get<int>() + myInfo(me)["loss"].get<int>(), 0);
}

TEST_P(ReplayVerify, DamagedOrStrangeReplaysAreRefused) {
  startServer(verifyingConfig(), 5);
  const PlayedMatch& m = match(3);
  Player me = registerPlayer("Tamperer");
  const std::string id = std::to_string(startGame(me, 3)["match_id"].get<std::int64_t>());
  std::string flipped = m.replay;
  flipped[flipped.size() / 2] ^= 0x5a;
  std::string target = std::string(wire::kGamePath) + "gameReplay&user_ids=" + std::to_string(me.id) + ",3&baskets=" +
                       std::to_string(m.blue) + "," + std::to_string(m.red) + "&phone_id=" + me.phone +
                       "&hash=" + me.hash() + "&match_id=" + id;
  const struct {
    std::string body, code;
  } cases[] = {
      {"replay=" + wire::base64Url(flipped), "bad_replay"},  // the game refuses it: its check sum is off
      {"replay=" + wire::base64Url(m.replay.substr(0, m.replay.size() / 2)), "bad_replay"},
      {"replay=" + wire::base64Url("not a replay at all"), "bad_replay"},
      {"replay=%%%", "bad_request"},
      {"replay=abc*", "bad_replay"},
      {"replay=", "bad_replay"},
      {"match=1", "missing_parameter"},
      {"replay=" + wire::base64Url(m.replay) + "&x=1", "unexpected_parameter"},
  };
  for (const auto& c : cases) {
    auto res = running_->client().Post(target.c_str(), c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body, nullptr, false)["code"], c.code) << c.body.substr(0, 40);
  }
  // Bigger than any replay may be: refused by the HTTP layer before it is read.
  std::string huge = "replay=" + std::string(server::ServerConfig{}.maxReplayBytes / 3 * 4 + 4096, 'A');
  auto res = running_->client().Post(target.c_str(), huge, "application/x-www-form-urlencoded");
  if (res) EXPECT_EQ(res->status, 413);
  // Other game requests keep their small body limit, and only gameReplay takes a POST.
  auto other = running_->client().Post((std::string(wire::kGamePath) + "gameData&x=1").c_str(), "a=1",
                                       "application/x-www-form-urlencoded");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 405);
  EXPECT_EQ(myInfo(me)["user_status"], 1);
  EXPECT_TRUE(noChildren());
}

TEST_P(ReplayVerify, AServerThatWantsReplaysRefusesBareWinsButTakesLosses) {
  auto c = verifyingConfig();
  c.refuseUnverified = true;
  startServer(c, 5);
  Player me = registerPlayer("Barehanded");
  startGame(me, 3);
  EXPECT_EQ(result(me, 3, 3, 0)["code"], "replay_required");
  EXPECT_EQ(result(me, 3, 2, 2)["code"], "replay_required");
  // A quit match is a loss: nobody gains by reporting it, so it needs no replay.
  auto quit = result(me, 3, wire::kForfeitOwnGoals, wire::kForfeitOtherGoals);
  EXPECT_EQ(quit["counted"], 1) << quit.dump();
  EXPECT_EQ(quit["verified"], 0);
  EXPECT_EQ(myInfo(me)["loss"], 1);
}

TEST_P(ReplayVerify, WithoutAGameProgramAReplayCountsAsAPlainResult) {
  startServer(baseConfig(), 5);  // the original server: nothing to re-play with
  const PlayedMatch& m = match(3);
  Player me = registerPlayer("OldServer");
  startGame(me, 3);
  auto reply = sendReplay(me, 3, m.blue, m.red, m.replay);
  EXPECT_EQ(reply["counted"], 1) << reply.dump();
  EXPECT_EQ(reply["verified"], 0);
  // ... and a client that speaks only the original wire format is answered as it always was.
  startGame(me, 4);
  auto plain = result(me, 4, 1, 3);
  EXPECT_EQ(plain["counted"], 1);
  EXPECT_EQ(plain["verified"], 0);
}

TEST_P(ReplayVerify, AStoreFromBeforeReplaysGainsTheirColumnsAndKeepsItsPlayers) {
  auto c = baseConfig();
  {
    // The tables as they were before results were re-played, with a player and a counted match.
    auto db = server::openDb(c.db);
    const bool pg = db->dialect() == server::Dialect::Postgres;
    const std::string id = pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY";
    db->script("CREATE TABLE users(id " + id + ", nick TEXT NOT NULL UNIQUE, phone TEXT NOT NULL, score BIGINT NOT NULL, "
               "win BIGINT NOT NULL DEFAULT 0, loss BIGINT NOT NULL DEFAULT 0, ver BIGINT NOT NULL DEFAULT 0, "
               "demo BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL);"
               "CREATE TABLE matches(id " + id + ", user_id BIGINT NOT NULL, other_id BIGINT NOT NULL, "
               "started BIGINT NOT NULL, open BIGINT NOT NULL, own_goals BIGINT, other_goals BIGINT, finished BIGINT);"
               "INSERT INTO users(nick, phone, score, win, ver, created) VALUES ('Veteran', '654321', 1025, 1, 1, 0);"
               "INSERT INTO matches(user_id, other_id, started, open, own_goals, other_goals, finished) "
               "VALUES (1, 2, 0, 0, 3, 1, 0);");
  }
  startServer(c);
  Player vet{1, "654321", "Veteran"};
  auto info = myInfo(vet);
  EXPECT_EQ(info["score"], 1025) << info.dump();
  EXPECT_EQ(info["win"], 1);
  auto page = board(vet, 1);
  ASSERT_EQ(page["users"].size(), 1u) << page.dump();
  EXPECT_EQ(page["users"][0]["verified"], 0);
  Player me = registerPlayer("Newcomer");
  startGame(me, 1);
  EXPECT_EQ(result(me, 1, 2, 0)["counted"], 1);
  stopServer();
  startServer(c);  // and a second start finds nothing left to add
  EXPECT_EQ(myInfo(me)["win"], 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReplayVerify, BP_STORES, [](const auto& info) { return info.param; });

}  // namespace bp::test
