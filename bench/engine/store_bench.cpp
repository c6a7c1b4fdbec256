// What the settings store costs the frame: reads from memory, queued writes, and the end-of-frame
// commit with nothing, one and fifty changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"

namespace {

namespace fs = std::filesystem;

// A store holding every game key, in a folder removed at the end.
struct BenchStore {
  BenchStore() {
    std::string tmpl = (fs::temp_directory_path() / "bp-store-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    store = bp::SettingsStore::open(dir / "settings.db");
    if (!store) std::abort();
    for (const auto& k : bp::keys::allKeys()) {
      if (k.type == bp::keys::KeyType::Int) store->setInt(k.name, k.firstInt);
      else store->setString(k.name, "0123456789abcdef0123456789abcdef");
    }
    store->commitFrame();
  }
  ~BenchStore() {
    store.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<bp::SettingsStore> store;
};

void BM_GetInt(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt(bp::keys::currentGold_));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getString(bp::keys::currentHash));
}
BENCHMARK(BM_GetString);

void BM_SetInt(benchmark::State& state) {
  BenchStore b;
  int32_t v = 0;
  for (auto _ : state) b.store->setInt(bp::keys::currentGold_, ++v);
}
BENCHMARK(BM_SetInt);

void BM_CommitFrameNothingChanged(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) b.store->commitFrame();
}
BENCHMARK(BM_CommitFrameNothingChanged);

// One frame: `writes` changed keys, then the commit.
void BM_FrameWithWrites(benchmark::State& state) {
  BenchStore b;
  const auto& all = bp::keys::allKeys();
  const auto writes = static_cast<std::size_t>(state.range(0));
  int32_t v = 0;
  for (auto _ : state) {
    ++v;
    for (std::size_t i = 0; i < writes; ++i) b.store->setInt(all[i].name, v);
    b.store->commitFrame();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(writes));
}
BENCHMARK(BM_FrameWithWrites)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
