// One flush of the file store with a full save map: all 31 stages in progress (every part of
// every stage placed and on the undo stack) and the settings and service keys. The flush while
// the app runs replaces the primary copy: the map in AMF3 into a temporary file, a sync of that
// file, the rename, and a sync of the folder.
//
// Each repetition is a single flush, so the median aggregate is the median flush. The "NoSync"
// runs turn the two syncs into no-ops (the same disk, the same code otherwise), which shows what
// the disk's syncs cost on top of the work itself.
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "runtime/platform/Directories.h"
#include "runtime/platform/SharedObject.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MyFileObject.h"

namespace {

bool syncsOn = true;

}  // namespace

// Every sync of this program comes through here (the file layer and the store are linked in).
extern "C" int fsync(int fd) {
  if (!syncsOn) return 0;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using rt::Array;
using rt::Object;
using rt::Value;

void fillSaveMap(Object& map) {
  auto clearData = Array::make();
  auto chudanData = Array::make();  // chudan: interrupted (where each placed part sits)
  auto backData = Array::make();    // back: the undo stack
  for (int w = 1; w <= 7; ++w) {
    auto clearWorld = Array::make();
    auto chudanWorld = Array::make();
    auto backWorld = Array::make();
    for (int s = 1; s <= 5; ++s) {
      const bool played = w < 7 || s == 1;  // 31 stages
      clearWorld->set(s, played ? 1 : 100);
      auto chudan = Array::make();
      auto back = Array::make();
      for (int p = 0; p <= 50; ++p) {
        chudan->push(played ? (p * 7 + w * 5 + s) % 47 + 0.5 * (p % 2) : 0);
        back->push(played ? (p * 3 + w + s) % 51 : 0);
      }
      chudanWorld->set(s, chudan);
      backWorld->set(s, back);
    }
    clearData->set(w, clearWorld);
    chudanData->set(w, chudanWorld);
    backData->set(w, backWorld);
  }
  auto kagiSu = Array::make();  // kagi: key
  for (int k = 1; k <= 3; ++k) kagiSu->set(k, 4 - k);
  map.set("ini", 1);
  map.set("clear_data", clearData);
  map.set("chudan_data", chudanData);
  map.set("back_data", backData);
  map.set("kagi_su", kagiSu);
  for (const char* key : {"push_kakunin", "reviewFlg", "pushFlg", "soundNg", "tutEnd", "view_new", "last_kumipa_flg",
                          "clear_world", "clear_stage", "clear_star", "dataikou", "janken_gakusyu", "install"}) {
    map.set(key, 1);
  }
  map.set("chudanTime", 1712345000.25);
  map.set("reward_time", 1712345600.5);
  map.set("lastAppData", 1712349999);
  map.set("last_login", Array::make({2024, 4, 5, 12}));
  map.set("masterVolIni", true);
  map.set("bgmVol", 0.7);
  map.set("seVol", 0.85);
  map.set("stageBitmapDataNo", Array::make({1, 2, 3, 5, 8, 13, 21}));
  map.set("album_maisu", Array::make({"kumipa2_1.png", "kumipa2_2.png", "kumipa2_3.png"}));
  for (int i = 0; i < 30; ++i) map.set("service_" + std::to_string(i), "value " + std::to_string(i * 37));
}

void BM_FileStoreFlush(benchmark::State& state, bool syncs) {
  rt::testkit::TempDir dir;  // on the system's temporary folder: a real disk here
  rt::Directories::setAppStorage(dir.path());
  MyFileObject::test_NewRun();
  auto store = MyFileObject::getLocal("kumipa2");
  fillSaveMap(*store->data);
  store->flush();

  syncsOn = syncs;
  int step = 0;
  bool ok = true;
  for (auto _ : state) {
    store->data->set("clear_star", ++step);  // every flush writes something new
    ok = store->flush() && ok;
  }
  syncsOn = true;
  if (!ok) state.SkipWithError("a flush answered false");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir.path() / "kumipa2_prim"));
  MyFileObject::test_NewRun();
  rt::Directories::resetToDefaults();
}

BENCHMARK_CAPTURE(BM_FileStoreFlush, WithSync, true)
    ->Iterations(1)
    ->Repetitions(101)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileStoreFlush, NoSync, false)
    ->Iterations(1)
    ->Repetitions(101)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
