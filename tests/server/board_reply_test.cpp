// The board's reply text: the same bytes whichever store holds the players, and the same bytes a
// JSON writer gives for the same members, nicknames that need escaping included.
#include "server_fixture.h"

#include <nlohmann/json.hpp>

#include <set>

namespace bp::test {

namespace {

// One store's server, filled the same way every time: demo players, then registered players with
// awkward nicknames who play a few results, so scores tie and differ across the pages.
class BoardStore {
 public:
  explicit BoardStore(const std::string& store) : store_(store) {
    server::setLogQuiet(true);
    server::ServerConfig c;
    c.port = 0;
    c.threads = 4;
    c.shortestMatchSeconds = 0;
    c.db.url = store_.url();
    server_ = std::make_unique<RunningServer>(c, 23);
  }

  std::string get(const std::string& opAndParams) {
    auto res = server_->client().Get((std::string(wire::kGamePath) + opAndParams).c_str());
    EXPECT_TRUE(res) << opAndParams;
    return res ? res->body : std::string();
  }

  Player join(const std::string& nick, int device) {
    Player p;
    p.phone = std::to_string(device);
    p.nick = nick;
    get("openGame&phone_id=" + p.phone + "&hash=" + tokenFor(p.phone));
    auto reg = nlohmann::json::parse(get("saveName&username=" + encode(nick) + "&hash=" + tokenFor(p.phone)));
    p.id = reg.value("user_id", std::int64_t{0});
    EXPECT_GT(p.id, 0) << nick << ": " << reg.dump();
    return p;
  }

  void play(const Player& p, std::int64_t other, int own, int theirs) {
    const std::string me = std::to_string(p.id);
    get("startGame&user_id=" + me + "&other_user=" + std::to_string(other) + "&phone_id=" + p.phone + "&hash=" + p.hash());
    auto done = nlohmann::json::parse(get("gameData&user_ids=" + me + "," + std::to_string(other) + "&baskets=" +
                                          std::to_string(own) + "," + std::to_string(theirs) + "&phone_id=" + p.phone +
                                          "&hash=" + p.hash()));
    EXPECT_EQ(done["status"], 1) << done.dump();
  }

  std::string board(const Player& p, const std::string& page) {
    return get("getBoard&user_id=" + std::to_string(p.id) + "&page=" + page + "&hash=" + p.hash());
  }

 private:
  ScratchStore store_;  // outlives the server that uses it
  std::unique_ptr<RunningServer> server_;
};

// Every page a set of players shows, and the answers around the pages' edges, from one store.
std::vector<std::string> boardTexts(const std::string& store) {
  BoardStore s(store);
  const std::vector<std::string> nicks = {"Plain", "Say \"hi\"", "Back\\slash", "Ünïcødé ⚽", "Tab/Slash", "ok'quote"};
  std::vector<Player> players;
  for (std::size_t i = 0; i < nicks.size(); ++i) players.push_back(s.join(nicks[i], 200000 + static_cast<int>(i)));
  // Wins, a loss and a draw: some climb above the demo players, some tie at the start score.
  for (std::size_t i = 0; i < players.size(); ++i)
    for (std::size_t k = 0; k < i % 3; ++k) s.play(players[i], 1 + static_cast<std::int64_t>(k), 3, 1);
  s.play(players[3], 2, 0, 2);
  s.play(players[4], 3, 1, 1);

  std::vector<std::string> texts;
  for (const Player& p : {players[0], players[3]})
    for (const char* page : {"1", "2", "3", "4", "999999999", "0", "x"}) texts.push_back(s.board(p, page));
  // Refusals decided before and after the page is read.
  Player demo;
  demo.id = 5;
  demo.phone = players[0].phone;
  texts.push_back(s.board(demo, "1"));
  Player nobody = players[0];
  nobody.id = 9999;
  texts.push_back(s.board(nobody, "1"));
  Player wrong = players[1];
  wrong.phone = players[2].phone;
  texts.push_back(s.board(wrong, "0"));
  return texts;
}

}  // namespace

TEST(BoardReply, TextIsWhatAJsonWriterGivesAndNicknamesSurviveEscaping) {
  auto texts = boardTexts("sqlite");
  ASSERT_EQ(texts.size(), 17u);
  std::set<std::string> names;
  for (const auto& text : texts) {
    auto tree = nlohmann::ordered_json::parse(text, nullptr, false);
    ASSERT_FALSE(tree.is_discarded()) << text;
    EXPECT_EQ(tree.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), text);
    if (tree.contains("users"))
      for (const auto& row : tree["users"]) names.insert(row["username"].get<std::string>());
  }
  for (const char* nick : {"Plain", "Say \"hi\"", "Back\\slash", "Ünïcødé ⚽", "Tab/Slash", "ok'quote"})
    EXPECT_TRUE(names.count(nick)) << nick;

  // Page 1 as the first registered player: the row members in the order clients have always had them.
  auto first = nlohmann::ordered_json::parse(texts[0]);
  std::vector<std::string> keys;
  for (const auto& [k, _] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"status", "users", "page", "page_count"}));
  keys.clear();
  for (const auto& [k, _] : first["users"][0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "score", "win", "loss", "is_me", "position", "user_id", "verified"}));
  EXPECT_EQ(first["page_count"], 3);
  EXPECT_EQ(texts[4], R"({"status":1,"users":[],"page":999999999,"page_count":3})");
  EXPECT_EQ(texts[5], R"({"status":0,"code":"bad_parameter"})");
  EXPECT_EQ(texts[6], R"({"status":0,"code":"bad_parameter"})");
  EXPECT_EQ(texts[14], R"({"status":0,"code":"bad_token"})");
  EXPECT_EQ(texts[15], R"({"status":0,"code":"unknown_user"})");
  // A wrong token is refused before the page is looked at.
  EXPECT_EQ(texts[16], R"({"status":0,"code":"bad_token"})");
}

TEST(BoardReply, PostgresqlGivesTheSameBytesAsSqlite) {
  if (pgUrl().empty()) GTEST_SKIP() << "BP_TEST_PG_URL is not set";
  auto lite = boardTexts("sqlite");
  auto pg = boardTexts("postgresql");
  ASSERT_EQ(lite.size(), pg.size());
  for (std::size_t i = 0; i < lite.size(); ++i) EXPECT_EQ(lite[i], pg[i]) << "answer " << i;
}

}  // namespace bp::test
