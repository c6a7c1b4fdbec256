// A match result counts once, whatever replies get lost and whatever the client sends again; and it
// moves only the player who reports it.
#include "server_fixture.h"

#include <atomic>

namespace bp::test {

class ExactlyOnce : public ServerTest {
 protected:
  // The server's clock, moved by the test.
  std::shared_ptr<std::atomic<std::int64_t>> clock_ = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000);

  server::ServerConfig clockedConfig() {
    auto c = baseConfig();
    c.clock = [t = clock_] { return t->load(); };
    return c;
  }
  void wait(std::int64_t seconds) { *clock_ += seconds; }

  json echoed(const Player& p, std::int64_t other, int own, int theirs, const std::string& matchId) {
    return game("gameData&user_ids=" + std::to_string(p.id) + "," + std::to_string(other) + "&baskets=" +
                std::to_string(own) + "," + std::to_string(theirs) + "&phone_id=" + p.phone + "&hash=" + p.hash() +
                "&match_id=" + matchId);
  }
  json penalty(const Player& p) {
    return game("penalty&user_id=" + std::to_string(p.id) + "&phone_id=" + p.phone + "&hash=" + p.hash());
  }
};

TEST_P(ExactlyOnce, AStartSentAgainLeavesNoSecondMatchForAResendToLandOn) {
  // The fault as it was found: the first start's reply is lost, the start is sent again, and a
  // result sent twice counted twice against the two open matches.
  startServer(clockedConfig(), 5);
  Player me = registerPlayer("Resender");
  auto first = startGame(me, 3);
  wait(31);  // the client's time-out, then its second attempt
  auto second = startGame(me, 3);
  ASSERT_EQ(first["status"], 1);
  ASSERT_EQ(second["status"], 1);
  EXPECT_EQ(second["match_id"], first["match_id"]);
  wait(90);
  EXPECT_EQ(result(me, 3, 3, 1)["counted"], 1);
  EXPECT_EQ(result(me, 3, 3, 1)["counted"], 0);
  auto info = myInfo(me);
  EXPECT_EQ(info["win"], 1);
  EXPECT_EQ(info["score"], 1025);
  EXPECT_EQ(info["user_status"], 0);
}

TEST_P(ExactlyOnce, AnOldAbandonedMatchCatchesNoResentResult) {
  // A match left long ago without a result stays open for the leaver penalty; a result and its
  // resend go to the newer match and count once.
  startServer(clockedConfig(), 5);
  Player me = registerPlayer("Leaver");
  auto abandoned = startGame(me, 2);
  wait(3600);
  auto current = startGame(me, 2);
  ASSERT_NE(current["match_id"], abandoned["match_id"]);
  wait(120);
  EXPECT_EQ(result(me, 2, 2, 1)["counted"], 1);
  wait(40);
  EXPECT_EQ(result(me, 2, 2, 1)["counted"], 0);
  EXPECT_EQ(result(me, 2, 1, 2)["code"], "no_open_match");  // not a resend, and no match is waiting
  auto info = myInfo(me);
  EXPECT_EQ(info["win"], 1);
  EXPECT_EQ(info["user_status"], 1);  // the abandoned one
  EXPECT_EQ(penalty(me)["penalised"], 1);
  info = myInfo(me);
  EXPECT_EQ(info["loss"], 1);
  EXPECT_EQ(info["score"], 1000);
}

TEST_P(ExactlyOnce, AnEchoedMatchIdPinsTheResultToItsMatch) {
  startServer(clockedConfig(), 5);
  Player me = registerPlayer("Echo");
  Player someone = registerPlayer("Someone");
  auto a = startGame(me, 4);
  const std::string idA = std::to_string(a["match_id"].get<std::int64_t>());
  wait(100);
  EXPECT_EQ(echoed(me, 4, 3, 0, idA)["counted"], 1);
  wait(20);
  auto b = startGame(me, 4);
  const std::string idB = std::to_string(b["match_id"].get<std::int64_t>());
  ASSERT_NE(idA, idB);
  wait(5);
  // A's result sent again while B is open: acknowledged, not counted, and B is left alone.
  auto late = echoed(me, 4, 3, 0, idA);
  EXPECT_EQ(late["status"], 1);
  EXPECT_EQ(late["counted"], 0);
  EXPECT_EQ(late["score"], 1025);
  EXPECT_EQ(myInfo(me)["user_status"], 1);

  struct Case {
    std::string matchId;
    int own, theirs;
    std::string code;
  };
  auto other = startGame(someone, 4);
  const Case refused[] = {
      {idA, 0, 3, "match_closed"},  // A has another result already
      {std::to_string(other["match_id"].get<std::int64_t>()), 3, 0, "no_open_match"},  // someone else's
      {"999999", 3, 0, "no_open_match"},
      {"x", 3, 0, "bad_parameter"},
      {"0", 3, 0, "bad_parameter"},
  };
  for (const auto& c : refused) EXPECT_EQ(echoed(me, 4, c.own, c.theirs, c.matchId).value("code", ""), c.code) << c.matchId;

  wait(100);
  EXPECT_EQ(echoed(me, 4, 3, 0, idB)["counted"], 1);  // the same score, but B's own result
  EXPECT_EQ(echoed(me, 4, 3, 0, idB)["counted"], 0);
  auto info = myInfo(me);
  EXPECT_EQ(info["win"], 2);
  EXPECT_EQ(info["score"], 1050);
  EXPECT_EQ(info["user_status"], 0);

  // A match the leaver penalty settled takes no late result.
  auto c = startGame(me, 5);
  ASSERT_EQ(penalty(me)["penalised"], 1);
  EXPECT_EQ(echoed(me, 5, 3, 0, std::to_string(c["match_id"].get<std::int64_t>()))["code"], "no_open_match");
}

TEST_P(ExactlyOnce, WithoutAMatchIdAResultJustAfterTheNextStartIsTheLateResend) {
  auto config = clockedConfig();
  config.shortestMatchSeconds = 20;
  startServer(config, 5);
  Player me = registerPlayer("Hasty");
  ASSERT_EQ(startGame(me, 1)["status"], 1);
  wait(60);
  EXPECT_EQ(result(me, 1, 2, 0)["counted"], 1);
  wait(10);
  ASSERT_EQ(startGame(me, 1)["status"], 1);  // the next match, against the same opponent
  wait(5);
  EXPECT_EQ(result(me, 1, 2, 0)["counted"], 0);  // too soon for a match: the first one's resend
  EXPECT_EQ(myInfo(me)["user_status"], 1);
  wait(5);
  EXPECT_EQ(result(me, 1, 0, 2)["counted"], 1);  // another score is no resend; early, but real
  EXPECT_EQ(myInfo(me)["score"], 1000);

  ASSERT_EQ(startGame(me, 1)["status"], 1);
  wait(45);
  EXPECT_EQ(result(me, 1, 0, 2)["counted"], 1);  // a whole match later the same score is real
  EXPECT_EQ(myInfo(me)["loss"], 2);
}

TEST_P(ExactlyOnce, AResultMovesOnlyTheReportingPlayer) {
  startServer(5);
  Player me = registerPlayer("Reporter");
  Player shown = registerPlayer("Shown");
  auto before = myInfo(shown);
  for (auto [own, theirs] : {std::pair{5, 0}, {5, 0}, {0, 5}, {2, 2}}) {
    ASSERT_EQ(startGame(me, shown.id)["status"], 1);
    ASSERT_EQ(result(me, shown.id, own, theirs)["counted"], 1);
  }
  auto after = myInfo(shown);
  for (const char* key : {"score", "win", "loss", "position"}) EXPECT_EQ(after[key], before[key]) << key;
  auto mine = myInfo(me);
  EXPECT_EQ(mine["win"], 2);
  EXPECT_EQ(mine["loss"], 1);
  EXPECT_EQ(mine["score"], 1025);
  // Fifty reported thrashings of a stranger cost the stranger nothing.
  auto config = baseConfig();
  config.ratePerSecond = 0;
  startServer(config);
  Player griefer = registerPlayer("Griefer");
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(startGame(griefer, shown.id)["status"], 1);
    ASSERT_EQ(result(griefer, shown.id, 5, 0)["counted"], 1);
  }
  EXPECT_EQ(myInfo(shown)["score"], before["score"]);
  EXPECT_EQ(myInfo(griefer)["score"], 1000 + 50 * 25);
}

INSTANTIATE_TEST_SUITE_P(Stores, ExactlyOnce, BP_STORES);

}  // namespace bp::test
