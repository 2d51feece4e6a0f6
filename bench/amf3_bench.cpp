// AMF3 write and read of a save map as the game keeps it: the progress arrays of 31 stages and
// about 60 settings keys. Every flush writes the map, every load reads it, and the save store's
// clones do both.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/core/Amf3.h"

namespace {

using rt::Array;
using rt::Object;
using rt::Value;

// Worlds 1..6 have five stages, world 7 the one final stage: 31 stages. Index 0 stays unset at
// every level, as the first run lays the arrays out.
Value saveMap() {
  auto clearData = Array::make();
  auto chudanData = Array::make();  // chudan: interrupted (where each placed part sits)
  auto backData = Array::make();    // back: the undo stack, slot 0 the count of parts placed
  for (int w = 1; w <= 7; ++w) {
    auto clearWorld = Array::make();
    auto chudanWorld = Array::make();
    auto backWorld = Array::make();
    for (int s = 1; s <= (w == 7 ? 1 : 5); ++s) {
      const int stage = (w - 1) * 5 + s;
      clearWorld->set(s, stage < 12 ? 3 : stage < 14 ? 2 : 100);
      auto chudan = Array::make();
      auto back = Array::make();
      const int parts = 20 + stage % 27;  // up to 46 parts
      for (int p = 0; p <= 50; ++p) {
        chudan->push(p <= parts && stage < 14 ? (p * 7 + stage) % (parts + 1) : 0);
        back->push(p == 0 ? parts : p <= parts && stage < 14 ? (p * 3 + 1) % (parts + 1) : 0);
      }
      chudanWorld->set(s, chudan);
      backWorld->set(s, back);
    }
    clearData->set(w, clearWorld);
    chudanData->set(w, chudanWorld);
    backData->set(w, backWorld);
  }
  auto kagiSu = Array::make();  // kagi: key; the count of each key kind
  for (int k = 1; k <= 3; ++k) kagiSu->set(k, k);

  auto map = Object::make({{"clear_data", clearData},
                           {"chudan_data", chudanData},
                           {"back_data", backData},
                           {"kagi_su", kagiSu},
                           {"ini", 1},
                           {"soundNg", 0},
                           {"reviewFlg", 1},
                           {"pushFlg", 0},
                           {"noad", false},
                           {"lastAppData", 1712345678.0},
                           {"dataikou", 0},
                           {"clear_world", 3},
                           {"clear_stage", 2},
                           {"clear_star", 11},
                           {"view_new", 0},
                           {"last_kumipa_flg", 1},
                           {"reward_time", 1712345000.5},
                           {"savelastIterator", 48},
                           {"used_mfo_version_no_logx", "1.1.0"},
                           {"oldSharedObjectDataConvertedFlg", 1},
                           {"masterVolIni", true},
                           {"bgmVol", 0.7},
                           {"seVol", 0.85},
                           {"janken_gakusyu", 2},
                           {"last_login", "2024-04-05"},
                           {"stageBitmapDataNo", Array::make({1, 2, 3, 5, 8})},
                           {"album_maisu", Array::make({"kumipa2_1.png", "kumipa2_2.png", "kumipa2_3.png"})}});
  // The rest of the settings and service keys: mixed kinds, as the subsystems leave them.
  for (int i = 0; map->size() < 60; ++i) {
    const std::string key = "setting_" + std::to_string(i);
    switch (i % 4) {
      case 0: map->set(key, i * 13); break;
      case 1: map->set(key, 1.7e9 + i * 0.125); break;
      case 2: map->set(key, "value text " + std::to_string(i)); break;
      default: map->set(key, i % 3 == 0); break;
    }
  }
  return map;
}

void BM_Amf3Write(benchmark::State& state) {
  const Value map = saveMap();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    out.clear();
    rt::amf3Write(map, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Amf3Write)->Unit(benchmark::kMicrosecond);

void BM_Amf3Read(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = rt::amf3Encode(saveMap());
  for (auto _ : state) {
    Value v = rt::amf3Decode(bytes);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Amf3Read)->Unit(benchmark::kMicrosecond);

// One flush-and-load: the figure the target is about.
void BM_Amf3RoundTrip(benchmark::State& state) {
  const Value map = saveMap();
  for (auto _ : state) {
    Value back = rt::amf3Decode(rt::amf3Encode(map));
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_Amf3RoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
