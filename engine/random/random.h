#pragma once
// The one seeded source of every random draw in the game (xoshiro256**), so a seed replays a run
// exactly on any machine.
#include <cstdint>

namespace bp {

class Random {
 public:
  explicit Random(uint64_t seed = 0) { this->seed(seed); }

  void seed(uint64_t seed);
  uint64_t seedValue() const { return seed_; }

  uint64_t next();

  // Uniform over [0, 1], both ends included.
  float value01();
  // Uniform between a and b with both ends included; range(a, b) and range(b, a) draw alike.
  float range(float a, float b);
  // Uniform over 0 .. n-1 without modulo bias; 0 when n <= 0.
  int below(int n);
  // Uniform over a .. bExclusive-1; a when the range is empty.
  int range(int a, int bExclusive);

 private:
  uint32_t below32(uint32_t n);

  uint64_t s_[4];
  uint64_t seed_ = 0;
};

// The game's shared source; the app seeds it from --seed (otherwise from the clock).
Random& rng();

}  // namespace bp
