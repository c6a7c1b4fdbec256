// The server's small parts on their own: request parsing, nickname rule, token window, rank order.
#include <gtest/gtest.h>

#include "server/nickname.h"
#include "server/rank_index.h"
#include "server/request_target.h"
#include "server/token.h"

namespace bp::server {

TEST(RequestTarget, SplitsAndDecodesLikeTheClientEncodes) {
  // Splitting has to come before decoding: %26 and %3D become '&' and '=' inside the value, where
  // they must not begin another parameter.
  auto r = parseRequestTarget("saveName&username=a%20b%26c%3Dd%25+%C3%A7&hash=ab?=c");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->operation, "saveName");
  ASSERT_EQ(r->params.size(), 2u);
  EXPECT_EQ(*r->find("username"), "a b&c=d%+\xC3\xA7");  // '+' stays a plus
  EXPECT_EQ(*r->find("hash"), "ab?=c");                  // only the first '=' splits
  // In turn: an empty target, a repeated name, an empty name, an escape cut short, a digit that is
  // not hex, and a broken escape in the operation itself.
  for (const char* bad : {"", "op&a=1&a=2", "op&=1", "op&a=%4", "op&a=%G1", "%"}) EXPECT_FALSE(parseRequestTarget(bad)) << bad;
  EXPECT_EQ(*parseDecimal("007"), 7);
  // The last one has 19 digits and would still fit a signed 64-bit integer, so the accepted range
  // ends before the type's does.
  for (const char* bad : {"", "-1", "+1", "1.0", " 1", "0x1", "1234567890123456789"}) EXPECT_FALSE(parseDecimal(bad)) << bad;
}

TEST(Nickname, CountsCharactersNotBytes) {
  EXPECT_TRUE(validNickname("a"));
  EXPECT_TRUE(validNickname("1234567890123456"));
  EXPECT_FALSE(validNickname("12345678901234567"));
  // 4 + 15 = 19 bytes, so a limit on bytes would refuse it.
  EXPECT_TRUE(validNickname("\xF0\x9F\x98\x80 sixteen chars."));  // an emoji and 15 more
  EXPECT_FALSE(validNickname(""));
  EXPECT_FALSE(validNickname("\xC0\xAF"));        // overlong
  EXPECT_FALSE(validNickname("\xED\xA0\x80"));    // surrogate
  EXPECT_FALSE(validNickname("tab\there"));
  EXPECT_FALSE(validNickname("\xC2\x85"));        // C1 control
}

TEST(Token, IsTheAgreedWindowOfBothDigests) {
  // md5("123456") joined with md5("654321"), characters 16 to 47.
  EXPECT_EQ(deriveToken("123456", 16), "be56e057f20f883ec33367701511b4f6");
  EXPECT_EQ(deriveToken("42_123456", 16), "1754489b0bf789ceeb2a81610292bfba");
  // A window at 0 is just the first 32-character digest; at 16 it takes the last half of the first
  // and the first half of the second.
  EXPECT_EQ(deriveToken("123456", 0), md5Hex("123456"));
  EXPECT_TRUE(tokensEqual("abc", "abc"));
  EXPECT_FALSE(tokensEqual("abc", "abd"));
  EXPECT_FALSE(tokensEqual("abc", "abcd"));
}

TEST(RankIndex, OrdersByScoreThenAgeAndIgnoresStaleUpdates) {
  RankIndex ranks;
  ranks.load({{{1, 1000}, 1}, {{2, 1200}, 1}, {{3, 1000}, 1}, {{4, 900}, 1}});
  EXPECT_EQ(ranks.position(2), 1);
  EXPECT_EQ(ranks.position(1), 2);  // ties: the older player first
  EXPECT_EQ(ranks.position(3), 3);
  // Positions start at 1, which leaves 0 to mean an unknown id.
  EXPECT_EQ(ranks.position(9), 0);
  ranks.set(4, 1300, 3);
  ranks.set(4, 800, 2);  // arrives late: ignored
  EXPECT_EQ(ranks.position(4), 1);
  // An id that was never loaded joins through set. The order is now 4, 2, 1, 3, 5, so skipping one
  // entry below leaves four, from 2 to 5.
  ranks.set(5, 1000, 1);
  auto page = ranks.range(1, 10);
  ASSERT_EQ(page.size(), 4u);
  EXPECT_EQ(page[0].id, 2);
  EXPECT_EQ(page[3].id, 5);
  EXPECT_TRUE(ranks.range(5, 10).empty());
  EXPECT_EQ(ranks.size(), 5);
}

}  // namespace bp::server
