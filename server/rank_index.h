// The leaderboard order kept in memory as an order-statistic tree: a player's position and any
// page are found in O(log n), however many players there are. The store stays the truth; every
// score change is applied here with the player's row version, so late or repeated updates are ignored.
#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace bp::server {

class RankIndex {
 public:
  struct Entry {
    std::int64_t id;
    std::int64_t score;
  };

  // Sets a player's score when `version` is newer than the one held (a new player is always taken);
  // true when it did.
  bool set(std::int64_t id, std::int64_t score, std::int64_t version);
  // Replaces everything; `entries` may come in any order.
  void load(std::vector<std::pair<Entry, std::int64_t>> entriesWithVersions);

  // 1 for the best; 0 for a player the index does not hold.
  std::int64_t position(std::int64_t id) const;
  // Players from 0-based order `first`, best first, at most `count`.
  std::vector<Entry> range(std::int64_t first, int count) const;
  std::int64_t size() const;

 private:
  // Best first: higher score, then the older player (smaller id).
  using Key = std::pair<std::int64_t, std::int64_t>;  // (-score, id)
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  struct Slot {
    std::int64_t score = 0;
    std::int64_t version = -1;  // -1: not present
  };

  mutable std::shared_mutex mutex_;
  Tree tree_;
  std::vector<Slot> slots_;  // by id; store ids are dense
};

}  // namespace bp::server
