// Bounds how often one identity (a player, a device, an address) may call the server: a token
// bucket per identity, refilled at a steady rate up to a burst.
#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bp::server {

class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  // True when the call may go ahead; a rate of 0 or less lets everything through.
  bool allow(std::string_view identity);
  // Whether a call would go ahead now, taking nothing.
  bool peek(std::string_view identity);
  // Takes one call's worth (never below empty); true when that empties the bucket.
  bool take(std::string_view identity);

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };
  enum class Mode { Allow, Peek, Take };
  bool visit(std::string_view identity, Mode mode);

  static constexpr std::size_t kShards = 32;
  static constexpr std::size_t kMaxPerShard = 1 << 16;

  double perSecond_, burst_;
  std::array<Shard, kShards> shards_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace bp::server
