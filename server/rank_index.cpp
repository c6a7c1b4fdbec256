/*
 * Keeps two views of the players under one shared mutex: a tree ordered by rank and a slot table
 * indexed by id. A slot with version 0 or more has exactly one key in the tree, built from the
 * slot's score, so both must change together. Look-ups share the lock; changes take it alone.
 */
#include "server/rank_index.h"

#include <algorithm>
#include <mutex>

namespace bp::server {

bool RankIndex::set(std::int64_t id, std::int64_t score, std::int64_t version) {
  if (id <= 0) return false;
  {
    // Most calls bring the version already held (every read of a player heals the index): those
    // need no exclusive lock, which would queue every board and position look-up behind them.
    std::shared_lock look(mutex_);
    if (static_cast<std::size_t>(id) < slots_.size() && slots_[id].version >= 0 && version <= slots_[id].version) return false;
  }
  std::unique_lock lock(mutex_);
  // Another thread may have resized or updated between the two locks, so size and version are
  // checked again. Growing by half keeps resizes rare as ids rise.
  if (static_cast<std::size_t>(id) >= slots_.size()) slots_.resize(std::max<std::size_t>(id + 1, slots_.size() * 3 / 2));
  Slot& slot = slots_[id];
  if (slot.version >= 0) {
    if (version <= slot.version) return false;
    // The key contains the old score, so it must be erased before the slot is overwritten.
    tree_.erase(Key{-slot.score, id});
  }
  slot.score = score;
  slot.version = version;
  tree_.insert(Key{-score, id});
  return true;
}

// Builds the new tree and slots before locking, so readers wait only for the swaps. Among entries
// with the same id the first in sorted order, the highest score, is kept.
void RankIndex::load(std::vector<std::pair<Entry, std::int64_t>> entries) {
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return Key{-a.first.score, a.first.id} < Key{-b.first.score, b.first.id};
  });
  Tree tree;
  std::vector<Slot> slots;
  std::int64_t maxId = 0;
  for (const auto& [e, v] : entries) maxId = std::max(maxId, e.id);
  slots.resize(maxId + 1);
  for (const auto& [e, v] : entries) {
    if (e.id <= 0 || slots[e.id].version >= 0) continue;
    tree.insert(Key{-e.score, e.id});
    slots[e.id] = Slot{e.score, v};
  }
  std::unique_lock lock(mutex_);
  tree_.swap(tree);
  slots_.swap(slots);
}

std::int64_t RankIndex::position(std::int64_t id) const {
  std::shared_lock lock(mutex_);
  if (id <= 0 || static_cast<std::size_t>(id) >= slots_.size() || slots_[id].version < 0) return 0;
  // Counts the keys ahead and adds one. With scores 300, 200 and 200 for ids 5, 2 and 9, id 9 has
  // two ahead and gets position 3.
  return static_cast<std::int64_t>(tree_.order_of_key(Key{-slots_[id].score, id})) + 1;
}

std::vector<RankIndex::Entry> RankIndex::range(std::int64_t first, int count) const {
  std::vector<Entry> out;
  std::shared_lock lock(mutex_);
  // `first` counts from 0, so the player at position 11 is at 10. Starting past the end gives an
  // empty list.
  if (first < 0 || first >= static_cast<std::int64_t>(tree_.size())) return out;
  out.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (auto it = tree_.find_by_order(first); it != tree_.end() && static_cast<int>(out.size()) < count; ++it)
    out.push_back(Entry{it->second, -it->first});
  return out;
}

std::int64_t RankIndex::size() const {
  std::shared_lock lock(mutex_);
  return static_cast<std::int64_t>(tree_.size());
}

}  // namespace bp::server
