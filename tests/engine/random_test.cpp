// The shared random source: ranges, end points and replay by seed.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/random/random.h"

namespace bp {
namespace {

// Seeds whose first draw lands on the lowest and the highest of the 2^24 float steps, found by
// searching; they pin that both ends of a float range are really drawn.
constexpr uint64_t kSeedFirstDrawLowest = 15115159;
constexpr uint64_t kSeedFirstDrawHighest = 8280086;

TEST(Random, FloatRangesIncludeBothEndsWhicheverWayRoundTheyAreGiven) {
  struct Case {
    uint64_t seed;
    float a, b, expected;
  };
  const Case cases[] = {
      {kSeedFirstDrawLowest, 2.0f, 5.0f, 2.0f},  {kSeedFirstDrawLowest, 5.0f, 2.0f, 2.0f},
      {kSeedFirstDrawHighest, 2.0f, 5.0f, 5.0f}, {kSeedFirstDrawHighest, 5.0f, 2.0f, 5.0f},
      {kSeedFirstDrawHighest, -0.3f, 0.1f, 0.1f}, {kSeedFirstDrawLowest, -0.3f, 0.1f, -0.3f},
  };
  for (const Case& c : cases) {
    Random r(c.seed);
    EXPECT_EQ(r.range(c.a, c.b), c.expected) << c.seed << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(Random(kSeedFirstDrawLowest).value01(), 0.0f);
  EXPECT_EQ(Random(kSeedFirstDrawHighest).value01(), 1.0f);

  Random r(7);
  for (int i = 0; i < 200000; ++i) {
    const float small = r.range(-1.0f, 1.0f);
    const float huge = r.range(1e30f, 3e30f);
    ASSERT_TRUE(small >= -1.0f && small <= 1.0f) << small;
    ASSERT_TRUE(huge >= 1e30f && huge <= 3e30f) << huge;
  }
  EXPECT_EQ(r.range(4.25f, 4.25f), 4.25f);
}

TEST(Random, IntegerDrawsCoverTheRangeEvenlyAndNothingElse) {
  Random r(11);
  std::vector<int> counts(7, 0);
  for (int i = 0; i < 70000; ++i) {
    const int v = r.below(7);
    ASSERT_TRUE(v >= 0 && v < 7) << v;
    ++counts[v];
  }
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);

  std::vector<int> seen(6, 0);
  for (int i = 0; i < 6000; ++i) {
    const int v = r.range(-3, 3);
    ASSERT_TRUE(v >= -3 && v < 3) << v;
    ++seen[v + 3];
  }
  for (int c : seen) EXPECT_GT(c, 800);

  for (int i = 0; i < 1000; ++i) {
    const int v = r.range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
  EXPECT_EQ(r.below(1), 0);
  EXPECT_EQ(r.below(0), 0);
  EXPECT_EQ(r.below(-5), 0);
  EXPECT_EQ(r.range(9, 9), 9);
  EXPECT_EQ(r.range(9, 2), 9);
}

TEST(Random, ASeedReplaysTheSameDrawsOnEveryMachine) {
  Random a(2024), b(2024), c(2025);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint64_t x = a.next();
    ASSERT_EQ(x, b.next());
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
  // Pinned so a change of generator, which would break every recorded replay, cannot slip in.
  EXPECT_EQ(Random(42).next(), 0x15780b2e0c2ec716u);

  a.seed(5);
  const int first = a.below(1000);
  a.seed(5);
  EXPECT_EQ(a.below(1000), first);
  EXPECT_EQ(a.seedValue(), 5u);
}

}  // namespace
}  // namespace bp
