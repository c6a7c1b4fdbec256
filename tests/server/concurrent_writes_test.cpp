// Writes arriving together share a transaction: each is still counted exactly once, scores and rank
// order come out exact, and one write that fails takes none of the others down with it.
#include "server_fixture.h"

#include <latch>
#include <map>

namespace bp::test {

class ConcurrentWrites : public ServerTest {
 protected:
  // Sends every request on its own connection, all released at once; replies in request order.
  std::vector<json> sendTogether(const std::vector<std::string>& requests) {
    std::vector<json> replies(requests.size());
    std::latch go(static_cast<std::ptrdiff_t>(requests.size()));
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      senders.emplace_back([&, i] {
        httplib::Client c("127.0.0.1", running_->port());
        c.set_read_timeout(30, 0);
        c.set_keep_alive(true);
        c.Get("/health");  // connected beforehand, so the requests themselves land together
        std::string target = std::string(wire::kGamePath) + requests[i];
        go.arrive_and_wait();
        auto r = c.Get(target.c_str());
        if (r) replies[i] = json::parse(r->body, nullptr, false);
      });
    }
    for (auto& t : senders) t.join();
    return replies;
  }

  std::map<std::int64_t, std::int64_t> wholeBoard(const Player& asker) {
    std::map<std::int64_t, std::int64_t> scores;
    std::int64_t last = INT64_MAX;
    for (std::int64_t page = 1, pages = 1; page <= pages; ++page) {
      auto reply = board(asker, page);
      pages = reply["page_count"];
      for (const auto& row : reply["users"]) {
        std::int64_t score = row["score"];
        EXPECT_LE(score, last) << "rank order broken at position " << row["position"];
        last = score;
        scores[row["user_id"].get<std::int64_t>()] = score;
      }
    }
    return scores;
  }

  std::string resultRequest(const Player& p, std::int64_t other, int own, int theirs) {
    return "gameData&user_ids=" + std::to_string(p.id) + "," + std::to_string(other) + "&baskets=" +
           std::to_string(own) + "," + std::to_string(theirs) + "&phone_id=" + p.phone + "&hash=" + p.hash();
  }
};

TEST_P(ConcurrentWrites, ResultsSentTogetherFromManyConnectionsAreEachCountedOnce) {
  auto config = baseConfig();
  config.threads = 32;  // a worker per open connection: every sender is served at once
  startServer(config, 40);
  std::vector<Player> players;
  for (int i = 0; i < 6; ++i) players.push_back(registerPlayer("Rusher " + std::to_string(i)));
  auto before = wholeBoard(players[0]);
  for (std::size_t i = 0; i < players.size(); ++i) ASSERT_EQ(startGame(players[i], 1 + i)["status"], 1);

  // Every result four times over, half of them wins and half losses.
  const int copies = 4;
  std::vector<std::string> requests;
  for (int c = 0; c < copies; ++c)
    for (std::size_t i = 0; i < players.size(); ++i)
      requests.push_back(resultRequest(players[i], 1 + i, i % 2 ? 1 : 3, i % 2 ? 3 : 1));
  auto replies = sendTogether(requests);

  auto expected = before;
  for (std::size_t i = 0; i < players.size(); ++i) {
    int counted = 0;
    for (int c = 0; c < copies; ++c) {
      const json& r = replies[c * players.size() + i];
      ASSERT_EQ(r.value("status", -1), 1) << r.dump();
      counted += r.value("counted", 0);
    }
    EXPECT_EQ(counted, 1) << "player " << i;
    bool won = i % 2 == 0;
    std::int64_t& mine = expected[players[i].id];
    mine = std::max<std::int64_t>(0, mine + (won ? 25 : -25));  // the opponents' scores stay as they were
    auto info = myInfo(players[i]);
    EXPECT_EQ(info["win"], won ? 1 : 0);
    EXPECT_EQ(info["loss"], won ? 0 : 1);
    EXPECT_EQ(info["user_status"], 0);
  }
  EXPECT_EQ(wholeBoard(players[0]), expected);
}

TEST_P(ConcurrentWrites, AFailedWriteLeavesTheOthersAroundItIntact) {
  auto config = baseConfig();
  config.threads = 32;  // a worker per open connection: every sender is served at once
  startServer(config, 20);
  std::vector<Player> players;
  for (int i = 0; i < 4; ++i) players.push_back(registerPlayer("Winger " + std::to_string(i)));

  // Ten new devices race for one nickname while results come in: the inserts that get past the
  // name check together hit the unique name inside whatever transaction they share with the
  // results. Whether they do is up to timing, so a few rounds.
  const int rounds = 5, devices = 10;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < players.size(); ++i) ASSERT_EQ(startGame(players[i], 1 + i)["status"], 1);
    std::vector<std::string> requests;
    for (int d = 0; d < devices; ++d) {
      std::string phone = std::to_string(700000 + round * devices + d);
      ASSERT_EQ(game("openGame&phone_id=" + phone + "&hash=" + tokenFor(phone))["status"], 1);
      requests.push_back("saveName&username=Twin%20" + std::to_string(round) + "&hash=" + tokenFor(phone));
    }
    for (std::size_t i = 0; i < players.size(); ++i) requests.push_back(resultRequest(players[i], 1 + i, 2, 0));
    auto replies = sendTogether(requests);

    int registered = 0;
    for (int d = 0; d < devices; ++d) {
      if (replies[d].value("status", -1) == 1)
        ++registered;
      else
        EXPECT_EQ(replies[d].value("code", ""), "name_taken") << replies[d].dump();
    }
    EXPECT_EQ(registered, 1) << "round " << round;
    for (std::size_t i = 0; i < players.size(); ++i)
      EXPECT_EQ(replies[devices + i].value("counted", -1), 1) << replies[devices + i].dump();
  }
  for (const Player& p : players) EXPECT_EQ(myInfo(p)["score"], 1000 + 25 * rounds);
}

INSTANTIATE_TEST_SUITE_P(Stores, ConcurrentWrites, BP_STORES);

}  // namespace bp::test
