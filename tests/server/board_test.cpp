// Leaderboard paging: ten a page in rank order, every player exactly once, and the edges.
#include "server_fixture.h"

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

INSTANTIATE_TEST_SUITE_P(Stores, Board, BP_STORES);

}  // namespace bp::test
