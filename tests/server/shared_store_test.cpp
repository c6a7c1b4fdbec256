// Several server processes on one PostgreSQL database (behind a load balancer) agree on ranks:
// a score changed through one is seen in the order kept by the other.
#include "server_fixture.h"

namespace bp::test {

class SharedStore : public ServerTest {};

TEST_P(SharedStore, RanksFollowChangesMadeThroughAnotherServer) {
  if (GetParam() != "postgresql") GTEST_SKIP() << "one SQLite file is served by one process";
  startServer(20);
  RunningServer second(baseConfig());
  Player me = registerPlayer("Roamer");  // registered through the first server
  auto positionOnSecond = [&] {
    std::string target = std::string(wire::kGamePath) + "getBoard&user_id=" + std::to_string(me.id) + "&page=1&hash=" + me.hash();
    auto page = json::parse(second.client().Get(target.c_str())->body);
    for (const auto& row : page["users"])
      if (row["is_me"] == 1) return row["position"].get<std::int64_t>();
    return std::int64_t{0};
  };
  // Win until the top of the board, reporting through the first server only.
  std::int64_t best = 0;
  for (const auto& e : running_->server().ranks().range(0, 1)) best = e.score;
  int wins = 0;
  for (; 1000 + 25 * wins <= best; ++wins) {
    ASSERT_EQ(startGame(me, 1 + wins % 20)["status"], 1);
    ASSERT_EQ(result(me, 1 + wins % 20, 3, 0)["status"], 1);
  }
  // The second server learns of it from the change feed, before anyone asks it about this player.
  std::int64_t seen = 0;
  for (int i = 0; i < 100 && seen != 1; ++i) {
    seen = second.server().ranks().position(me.id);
    if (seen != 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(positionOnSecond(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedStore, BP_STORES);

}  // namespace bp::test
