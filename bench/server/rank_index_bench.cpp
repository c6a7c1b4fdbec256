// Rank look-ups at 1,000 and at 1,000,000 players: a position or a page should cost about the same.
#include <benchmark/benchmark.h>

#include <random>

#include "server/rank_index.h"

namespace {

// Builds one index per player count and keeps it for the whole process, so repeated calls and the
// other benchmarks skip the load. Scores are multiples of 25 from 0 to 3975, only 160 values, so a
// million players means roughly 6,250 tied on each.
bp::server::RankIndex& indexOf(std::int64_t players) {
  static std::map<std::int64_t, std::unique_ptr<bp::server::RankIndex>> built;
  auto& slot = built[players];
  if (!slot) {
    slot = std::make_unique<bp::server::RankIndex>();
    std::mt19937_64 rng(1);
    std::vector<std::pair<bp::server::RankIndex::Entry, std::int64_t>> entries;
    for (std::int64_t id = 1; id <= players; ++id) entries.push_back({{id, 25 * static_cast<std::int64_t>(rng() % 160)}, 1});
    slot->load(std::move(entries));
  }
  return *slot;
}

void BM_Position(benchmark::State& state) {
  auto& ranks = indexOf(state.range(0));
  std::mt19937_64 rng(2);
  for (auto _ : state) benchmark::DoNotOptimize(ranks.position(1 + rng() % state.range(0)));
}

void BM_Page(benchmark::State& state) {
  auto& ranks = indexOf(state.range(0));
  std::mt19937_64 rng(3);
  // Offsets run from 0 to players - 1, so a page starting among the last nine has fewer than ten
  // entries left.
  for (auto _ : state) benchmark::DoNotOptimize(ranks.range(rng() % state.range(0), 10));
}

void BM_ScoreChange(benchmark::State& state) {
  auto& ranks = indexOf(state.range(0));
  std::mt19937_64 rng(4);
  std::int64_t version = 2;
  // Writes to the index the look-ups share, so the scores stay changed for whatever runs
  // afterwards.
  for (auto _ : state) ranks.set(1 + rng() % state.range(0), 25 * static_cast<std::int64_t>(rng() % 160), version++);
}

BENCHMARK(BM_Position)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_Page)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_ScoreChange)->Arg(1000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
