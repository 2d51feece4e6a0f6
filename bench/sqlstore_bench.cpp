// One diff flush of the SQLite store with a full save map (31 stages in progress, three-level
// progress arrays, the settings and service keys): with one key changed, and with every key
// changed. The anchor is the least a flush can cost: one transaction of one UPDATE on the same
// database, through the same connection type.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/platform/Directories.h"
#include "runtime/platform/SqlConnection.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MySqlLite.h"
#include "savedata/OneSQL.h"

namespace {

using rt::Array;
using rt::Value;

// Per world and stage, index 0 unset at every level as the first run lays the arrays out.
Value perStage(int cells, int seed) {
  auto worlds = Array::make();
  for (int w = 1; w <= 7; ++w) {
    auto stages = Array::make();
    for (int s = 1; s <= 5; ++s) {
      if (cells == 0) {
        stages->set(s, (w + s + seed) % 4);
        continue;
      }
      auto slots = Array::make();
      for (int p = 0; p <= cells; ++p) slots->push((p * 7 + w * 5 + s + seed) % 47);
      stages->set(s, Value(slots));
    }
    worlds->set(w, Value(stages));
  }
  return Value(worlds);
}

void fill(rt::Object& data, int seed) {
  data.set("chudan_data", perStage(50, seed));
  data.set("back_data", perStage(50, seed + 1));
  data.set("clear_data", perStage(0, seed));
  data.set("kagi_su", Value(Array::make({Value(), 1 + seed % 3, 2, 3})));
  for (int i = 0; i < 56; ++i) {
    const std::string key = "key_" + std::to_string(i);
    if (i % 3 == 0) data.set(key, i + seed);
    else if (i % 3 == 1) data.set(key, "text " + std::to_string(i + seed));
    else data.set(key, (i + seed) % 2 == 0);
  }
}

class StoreOnDisk {
 public:
  StoreOnDisk() {
    rt::Directories::setAppStorage(storage.path());
    rt::Directories::setInstall(install.path());
    {
      rt::SqlConnection master;
      master.open(rt::File(install.path() / "kumipa2DB_Master.db"), rt::SqlConnection::Mode::Create);
      master.exec("PRAGMA user_version = 1");
    }
    MySqlLite::test_NewRun();
    store = MySqlLite::getLocal("kumipa2");
    fill(*store->data, 0);
    store->flush();
  }
  ~StoreOnDisk() {
    store.reset();
    MySqlLite::test_NewRun();
    rt::Directories::resetToDefaults();
  }
  rt::testkit::TempDir storage, install;
  std::shared_ptr<MySqlLite> store;
};

void BM_SqlFlushOneKeyChanged(benchmark::State& state) {
  StoreOnDisk disk;
  int n = 0;
  for (auto _ : state) {
    disk.store->data->set("lastAppData", 1.7e9 + ++n);
    benchmark::DoNotOptimize(disk.store->flush());
  }
}
BENCHMARK(BM_SqlFlushOneKeyChanged)->Unit(benchmark::kMicrosecond);

void BM_SqlFlushEveryKeyChanged(benchmark::State& state) {
  StoreOnDisk disk;
  int n = 0;
  for (auto _ : state) {
    fill(*disk.store->data, ++n);
    benchmark::DoNotOptimize(disk.store->flush());
  }
}
BENCHMARK(BM_SqlFlushEveryKeyChanged)->Unit(benchmark::kMicrosecond);

void BM_SqlAnchorOneUpdateTransaction(benchmark::State& state) {
  StoreOnDisk disk;
  rt::SqlConnection& connection = disk.store->oneSQL->connIns;
  rt::SqlStatement update(connection);
  update.text = "UPDATE etc_data_kumipa2 SET value = :value WHERE key = 'key_0'";
  int n = 0;
  for (auto _ : state) {
    connection.begin();
    update.clearParameters();
    update.setParameter(":value", Value(std::to_string(++n)));
    update.execute();
    connection.commit();
  }
}
BENCHMARK(BM_SqlAnchorOneUpdateTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace
