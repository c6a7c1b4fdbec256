// The side sweep: the same press rhythm from both sides of 300 two-player matches (150 seeds, each
// played with the timings swapped). Blue's share must hold an even split within its 95% interval
// and lie within 45-55%. Slow: CTest label "long".
#include "side_symmetry.h"

#include <cmath>

using namespace bp;

TEST(SideSweep, TheSameRhythmFromEitherSideSplitsTheWinsEvenly) {
    int blueWins = 0, decided = 0;
    for (uint64_t seed = 1; seed <= 150; ++seed)
        for (bool swapped : {false, true}) {
            const auto s = playMirrored(seed, swapped);
            EXPECT_TRUE(s["ended"].get<bool>()) << s.dump();
            if (!s["ended"].get<bool>()) continue;
            ++decided;
            blueWins += s["winner"] == "blue";
        }
    const double n = decided, p = blueWins / n, z = 1.96;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    std::cout << "blue wins " << blueWins << " of " << decided << ", interval " << centre - half << "-" << centre + half
              << "\n";
    EXPECT_LE(centre - half, 0.5);
    EXPECT_GE(centre + half, 0.5);
    EXPECT_GE(p, 0.45);
    EXPECT_LE(p, 0.55);
}
