/*
 * Expands a 64-bit seed into four state words and derives the float and integer draws from next(),
 * which advances that state. Results therefore depend on the order and number of calls since
 * seeding, and adding a draw shifts those after it.
 */
#include "engine/random/random.h"

#include <algorithm>
#include <chrono>

namespace bp {
namespace {

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (uint64_t& w : s_) w = splitmix64(x);
}

uint64_t Random::next() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

float Random::value01() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(next() >> 40) * (1.0f / 16777215.0f);
}

float Random::range(float a, float b) {
  const float lo = std::min(a, b);
  const float hi = std::max(a, b);
  const uint64_t bits = next() >> 40;
  // The top of the 24-bit scale returns hi itself, so rounding in the interpolation cannot miss
  // the end.
  if (bits == 0xFFFFFF) return hi;
  const double t = static_cast<double>(bits) / 16777215.0;
  const float v = static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
  return std::clamp(v, lo, hi);
}

uint32_t Random::below32(uint32_t n) {
  // Lemire's multiply-and-reject: unbiased, and usually a single draw.
  uint64_t m = (next() >> 32) * static_cast<uint64_t>(n);
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    // Unsigned -n is 2^32 - n, so this is 2^32 mod n, the count of low words to reject. For n = 6
    // it is 4, so lows 0 to 3 draw again.
    const uint32_t threshold = static_cast<uint32_t>(-n) % n;
    while (low < threshold) {
      m = (next() >> 32) * static_cast<uint64_t>(n);
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

int Random::below(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(below32(static_cast<uint32_t>(n)));
}

int Random::range(int a, int bExclusive) {
  // An empty range makes no draw and leaves the sequence where it was.
  if (bExclusive <= a) return a;
  // The subtraction is 64-bit because the span of two ints can exceed INT_MAX.
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(bExclusive) - a);
  return static_cast<int>(static_cast<int64_t>(a) + below32(span));
}

Random& rng() {
  static Random shared(
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return shared;
}

}  // namespace bp
