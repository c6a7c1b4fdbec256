// A player's whole online life against the real server: open, register, board, profile, season,
// candidates, online count, match start and result, and the leaver penalty.
#include "server_fixture.h"

namespace bp::test {

class PlayerLife : public ServerTest {};

TEST_P(PlayerLife, FromFirstOpenToPenalty) {
  auto config = baseConfig();
  config.seasonDays = 30;
  config.seasonStartDay = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count() - 33;
  startServer(config, 40);

  Player me = registerPlayer("Striker One");
  ASSERT_GT(me.id, 40);

  auto info = myInfo(me);
  EXPECT_EQ(info["status"], 1);
  EXPECT_EQ(info["user_status"], 0);
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(info["win"], 0);
  EXPECT_EQ(info["loss"], 0);
  std::int64_t position = info["position"];
  ASSERT_GE(position, 1);

  // The board page that holds the player marks the player's row with the same position.
  auto page = board(me, (position + 9) / 10);
  ASSERT_EQ(page["status"], 1);
  EXPECT_EQ(page["page_count"], 5);  // 41 players
  int mine = 0;
  for (const auto& row : page["users"]) {
    ASSERT_TRUE(row["is_me"].is_number_integer());
    if (row["is_me"] == 1) {
      ++mine;
      EXPECT_EQ(row["position"], position);
      EXPECT_EQ(row["username"], "Striker One");
    }
    EXPECT_TRUE(row.contains("win") && row.contains("loss") && row.contains("score"));
  }
  EXPECT_EQ(mine, 1);

  // Day 33 of 30-day seasons: season 2, day index 3, so 26 days left counting from 0.
  auto season = game("getSeasonInfo&user_id=" + std::to_string(me.id) + "&phone_id=" + me.phone + "&hash=" + me.hash());
  EXPECT_EQ(season["status"], 1);
  EXPECT_EQ(season["season"], 2);
  EXPECT_EQ(season["days_left"], 26);

  // Candidates: 25 real players other than the asker, nearest in score, [id, nickname, score].
  auto users = game("getUsers2&user_id=" + std::to_string(me.id) + "&score_limit=200&hash=" + me.hash());
  ASSERT_EQ(users["status"], 1);
  ASSERT_EQ(users["users"].size(), 25u);
  std::int64_t lastGap = -1;
  for (const auto& u : users["users"]) {
    ASSERT_TRUE(u.is_array());
    ASSERT_EQ(u.size(), 3u);
    EXPECT_NE(u[0], me.id);
    EXPECT_TRUE(u[1].is_string());
    std::int64_t gap = std::llabs(u[2].get<std::int64_t>() - 1000);
    EXPECT_GE(gap, lastGap);  // nearest first
    lastGap = gap;
  }

  // Online count: players seen in the room in the last hour, the asker not counted.
  Player friendOfMine = registerPlayer("Keeper Two");
  auto count = [&](const Player& p, int room) {
    return game("getOnlineCount&room_id=" + std::to_string(room) + "&phone_id=" + p.phone + "&hash=" + p.hash());
  };
  EXPECT_EQ(count(me, 1)["online_count"], 0);
  EXPECT_EQ(count(friendOfMine, 1)["online_count"], 1);
  EXPECT_EQ(count(me, 1)["online_count"], 1);
  EXPECT_EQ(count(me, 2)["online_count"], 0);
  EXPECT_EQ(count(me, 4)["status"], 0);

  // A won match moves the player by 25; the opponent shown in the lobby never played and keeps
  // their score.
  std::int64_t opponent = users["users"][0][0];
  std::int64_t opponentScore = users["users"][0][2];
  auto start = startGame(me, opponent);
  ASSERT_EQ(start["status"], 1) << start.dump();
  EXPECT_EQ(myInfo(me)["user_status"], 1);  // started, no result yet
  auto res = result(me, opponent, 3, 1);
  ASSERT_EQ(res["status"], 1) << res.dump();
  EXPECT_EQ(res["counted"], 1);
  info = myInfo(me);
  EXPECT_EQ(info["user_status"], 0);
  EXPECT_EQ(info["score"], 1025);
  EXPECT_EQ(info["win"], 1);
  auto after = game("getUsers2&user_id=" + std::to_string(me.id) + "&score_limit=200&hash=" + me.hash());
  bool seen = false;
  for (const auto& u : after["users"])
    if (u[0] == opponent) {
      seen = true;
      EXPECT_EQ(u[2], opponentScore);
    }
  EXPECT_TRUE(seen);

  // A quit match reported as 0 to 5 is a loss.
  ASSERT_EQ(startGame(me, opponent)["status"], 1);
  ASSERT_EQ(result(me, opponent, 0, 5)["status"], 1);
  info = myInfo(me);
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(info["loss"], 1);

  // A match left without a result: the next profile says so, the penalty takes 25 and clears it.
  ASSERT_EQ(startGame(me, opponent)["status"], 1);
  info = myInfo(me);
  EXPECT_EQ(info["user_status"], 1);
  auto pen = game("penalty&user_id=" + std::to_string(me.id) + "&phone_id=" + me.phone + "&hash=" + me.hash());
  EXPECT_EQ(pen["status"], 1);
  info = myInfo(me);
  EXPECT_EQ(info["user_status"], 0);
  EXPECT_EQ(info["score"], 975);
  EXPECT_EQ(info["loss"], 2);
  // A repeated penalty finds nothing more to punish.
  pen = game("penalty&user_id=" + std::to_string(me.id) + "&phone_id=" + me.phone + "&hash=" + me.hash());
  EXPECT_EQ(pen["status"], 1);
  EXPECT_EQ(myInfo(me)["score"], 975);
  // The late result of the penalised match is refused.
  EXPECT_EQ(result(me, opponent, 3, 0)["status"], 0);
}

TEST_P(PlayerLife, ResultSentTwiceCountsOnce) {
  startServer(5);
  Player me = registerPlayer("Twice");
  ASSERT_EQ(startGame(me, 1)["status"], 1);
  auto first = result(me, 1, 3, 2);
  auto second = result(me, 1, 3, 2);
  EXPECT_EQ(first["counted"], 1);
  EXPECT_EQ(second["status"], 1);  // a resend after a lost reply is acknowledged...
  EXPECT_EQ(second["counted"], 0);  // ...but not counted
  EXPECT_EQ(result(me, 1, 1, 3)["code"], "no_open_match");
  EXPECT_EQ(myInfo(me)["score"], 1025);
  EXPECT_EQ(myInfo(me)["win"], 1);

  // The same result sent from many connections at once still counts once.
  ASSERT_EQ(startGame(me, 2)["status"], 1);
  std::vector<std::thread> senders;
  std::atomic<int> counted{0};
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([&, port = running_->port()] {
      httplib::Client c("127.0.0.1", port);
      std::string target = std::string(wire::kGamePath) + "gameData&user_ids=" + std::to_string(me.id) + ",2&baskets=3,0&phone_id=" +
                           me.phone + "&hash=" + me.hash();
      auto r = c.Get(target.c_str());
      if (r && json::parse(r->body).value("counted", 0) == 1) ++counted;
    });
  }
  for (auto& t : senders) t.join();
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(myInfo(me)["score"], 1050);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerLife, BP_STORES);

}  // namespace bp::test
