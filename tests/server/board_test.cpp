// Leaderboard paging: ten a page in rank order, every player exactly once, and the edges.
#include "server_fixture.h"

#include "server/db.h"

#include <set>

namespace bp::test {

class Board : public ServerTest {};

TEST_P(Board, PagesCoverEveryoneOnceInRankOrder) {
  startServer(95);
  Player me = registerPlayer("Pager");
  const std::int64_t players = 96;

  auto first = board(me, 1);
  ASSERT_EQ(first["status"], 1);
  EXPECT_EQ(first["page_count"], 10);
  std::set<std::string> seen;
  std::int64_t lastScore = INT64_MAX, expectedPosition = 1;
  for (int page = 1; page <= 10; ++page) {
    auto reply = board(me, page);
    ASSERT_EQ(reply["users"].size(), page < 10 ? 10u : 6u) << page;
    for (const auto& row : reply["users"]) {
      EXPECT_LE(row["score"].get<std::int64_t>(), lastScore);
      lastScore = row["score"];
      EXPECT_EQ(row["position"], expectedPosition++);
      EXPECT_TRUE(seen.insert(row["username"].get<std::string>()).second);
    }
  }
  EXPECT_EQ(static_cast<std::int64_t>(seen.size()), players);

  auto past = board(me, 11);
  EXPECT_EQ(past["status"], 1);
  EXPECT_TRUE(past["users"].empty());
  EXPECT_EQ(past["page_count"], 10);
  EXPECT_EQ(board(me, 999999999)["users"].size(), 0u);
  EXPECT_EQ(board(me, 0)["status"], 0);

  // After a win the profile's position still points at the page that marks the player.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(startGame(me, 1 + i)["status"], 1);
    ASSERT_EQ(result(me, 1 + i, 3, 0)["status"], 1);
    std::int64_t position = myInfo(me)["position"];
    auto page = board(me, (position + 9) / 10);
    int marked = 0;
    for (const auto& row : page["users"])
      if (row["is_me"] == 1) {
        ++marked;
        EXPECT_EQ(row["position"], position);
      }
    EXPECT_EQ(marked, 1);
  }
}

// A score changed in the store behind this server's back (by another process, say) is put right by
// the player's own next page: the page is the one the stored score puts them on, whichever page
// the old order had them on.
TEST_P(Board, TheAskersStoredScoreDecidesTheirPage) {
  auto config = baseConfig();
  startServer(config, 35);
  Player me = registerPlayer("Mover");
  auto store = server::openDb(config.db);
  auto setScore = [&](std::int64_t score) {
    store->exec("UPDATE users SET score = ?, ver = ver + 1 WHERE id = ?", {score, me.id});
  };
  auto rowsOf = [](const json& page) {
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;  // (user id, position)
    for (const auto& row : page["users"]) rows.push_back({row["user_id"], row["position"]});
    return rows;
  };
  struct Case {
    std::int64_t score;
    int page;
    bool onIt;
  };
  // To the top from the middle (the page as the old order had it holds no row of theirs), then to
  // the bottom from the top (the old page held them and lacks the row that now takes their place).
  for (const Case& c : {Case{1'000'000, 1, true}, Case{0, 1, false}, Case{0, 4, true}}) {
    setScore(c.score);
    auto page = board(me, c.page);
    ASSERT_EQ(page["status"], 1) << page.dump();
    ASSERT_EQ(page["users"].size(), c.page < 4 ? 10u : 6u) << page.dump();
    int marked = 0;
    for (const auto& row : page["users"])
      if (row["is_me"] == 1) {
        ++marked;
        EXPECT_EQ(row["score"], c.score);
      }
    EXPECT_EQ(marked, c.onIt ? 1 : 0) << page.dump();
    if (c.onIt) EXPECT_EQ(page["users"][c.score > 0 ? 0 : 5]["user_id"], me.id) << page.dump();
    // Asked again, the same page: nothing was left to put right.
    EXPECT_EQ(rowsOf(board(me, c.page)), rowsOf(page));
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, Board, BP_STORES);

}  // namespace bp::test
