/*
 * Runs the three public calls through visit, which refills the identity's bucket for the time
 * passed and then tests or spends a token. Buckets are spread by hash over shards with a lock
 * each, so callers in different shards do not wait for one another.
 */
#include "server/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace bp::server {

bool RateLimiter::allow(std::string_view identity) { return visit(identity, Mode::Allow); }
bool RateLimiter::peek(std::string_view identity) { return visit(identity, Mode::Peek); }
bool RateLimiter::take(std::string_view identity) { return visit(identity, Mode::Take); }

bool RateLimiter::visit(std::string_view identity, Mode mode) {
  // With limiting off there is no bucket to empty, so Take reports false.
  if (perSecond_ <= 0) return mode != Mode::Take;
  double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  Shard& shard = shards_[std::hash<std::string_view>{}(identity) % kShards];
  std::lock_guard lock(shard.mutex);
  if (shard.buckets.size() >= kMaxPerShard) {
    // Forget identities whose bucket has refilled: they would start full anyway.
    std::erase_if(shard.buckets, [&](const auto& kv) {
      return kv.second.tokens + (now - kv.second.last) * perSecond_ >= burst_;
    });
    // Still full means a flood of fresh identities; starting over keeps memory and time bounded.
    if (shard.buckets.size() >= kMaxPerShard) shard.buckets.clear();
  }
  auto [it, fresh] = shard.buckets.try_emplace(std::string(identity), Bucket{burst_, now});
  Bucket& b = it->second;
  // At 2 per second and a burst of 5, 0.5 tokens left a second ago are now 2.5.
  b.tokens = std::min(burst_, b.tokens + (now - b.last) * perSecond_);
  b.last = now;
  if (mode == Mode::Peek) return b.tokens >= 1.0;
  if (mode == Mode::Take) {
    bool wasOpen = b.tokens >= 1.0;
    b.tokens = std::max(0.0, b.tokens - 1.0);
    // True only on the step from open to closed: 1.4 falls to 0.4 and reports true, and a Take
    // right after finds it closed and reports false.
    return wasOpen && b.tokens < 1.0;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace bp::server
