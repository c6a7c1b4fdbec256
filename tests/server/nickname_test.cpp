// Nicknames: unique, 1 to 16 characters after decoding, kept and returned exactly as typed.
#include "server_fixture.h"

namespace bp::test {

class Nicknames : public ServerTest {};

TEST_P(Nicknames, OddNamesRoundTripExactly) {
  startServer();
  const std::string names[] = {
      "a b  c ",                          // spaces, also trailing
      "O'Neil \"Q\"",                     // quotes
      "100% & =+?#",                      // percent sign and URL punctuation
      "Çağrı Öztürk",                     // non-ASCII letters
      "サッカー選手ゴールキーパー東京",  // 15 characters, 45 bytes
      "'; DROP TABLE users;--",           // too long: refused below, not here
  };
  for (int i = 0; i < 5; ++i) {
    Player p = registerPlayer(names[i]);
    auto info = myInfo(p);
    EXPECT_EQ(info["username"], names[i]);
    auto page = board(p, (info["position"].get<std::int64_t>() + 9) / 10);
    bool found = false;
    for (const auto& row : page["users"])
      if (row["is_me"] == 1) found = row["username"] == names[i];
    EXPECT_TRUE(found) << names[i];
  }
  Player sql = registerPlayer("x'); DELETE--");
  EXPECT_EQ(myInfo(sql)["username"], "x'); DELETE--");
  EXPECT_EQ(running_->server().ranks().size(), 6);
}

TEST_P(Nicknames, DuplicatesAndBadNamesAreRefused) {
  startServer();
  registerPlayer("Taken");
  const std::string device = "222333";
  ASSERT_EQ(game("openGame&phone_id=" + device + "&hash=" + tokenFor(device))["status"], 1);
  auto tryName = [&](const std::string& encoded) {
    return game("saveName&username=" + encoded + "&hash=" + tokenFor(device)).value("code", "");
  };
  EXPECT_EQ(tryName("Taken"), "name_taken");
  EXPECT_EQ(tryName(""), "bad_name");
  EXPECT_EQ(tryName(encode("12345678901234567")), "bad_name");          // 17 characters
  EXPECT_EQ(tryName(encode("ççççççççççççççççç")), "bad_name");          // 17 two-byte characters
  EXPECT_EQ(tryName("bad%FFutf8"), "bad_name");
  EXPECT_EQ(tryName("new%0Aline"), "bad_name");
  EXPECT_EQ(tryName("nul%00"), "bad_name");
  EXPECT_EQ(tryName("%"), "bad_request");
  // Names differ by their bytes: another case is another name.
  EXPECT_EQ(game("saveName&username=taken&hash=" + tokenFor(device))["status"], 1);
  EXPECT_EQ(game("saveName&username=" + encode("ççççççççççççççççç").substr(6) + "&hash=" + tokenFor(device))["status"], 1);
  EXPECT_EQ(running_->server().ranks().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, Nicknames, BP_STORES);

}  // namespace bp::test
