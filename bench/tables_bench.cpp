// The tables at the shipped size: a stage table of 31 rows and part tables of 650 rows in all
// (92, 122, 104, 130, 110, 77 and 15 for worlds 1 to 7), and the puzzle's start-up reads of the
// largest stage, 46 parts of 30 cells each.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "support/MemoryStore.h"
#include "puzzle/PuzzleRules.h"
#include "savedata/Tables.h"

namespace {

// Part counts per world; the 46-part stage 4_1 stands last in its file, so its keys are found by
// the longest scans.
const std::vector<std::vector<int>> kParts = {
    {8, 15, 20, 22, 27}, {20, 22, 24, 26, 30}, {15, 18, 21, 23, 27}, {46, 20, 22, 20, 22},
    {18, 20, 22, 24, 26}, {10, 12, 15, 18, 22}, {15},
};

std::map<std::string, std::string, std::less<>> shippedTexts() {
  std::map<std::string, std::string, std::less<>> files;
  std::string stage = "ステージ番号\t名前\t説明\t難易度\tパーツ数\t解放鍵\tGET鍵\tscale\ty\tx\tSE\t背景\r\n";
  for (int w = 1; w <= 7; ++w) {
    std::string rule = "番号\tパーツ名\t拒否andor";
    for (int c = 3; c < 32; ++c) rule += "\t見出し";
    rule += "\r\n" + std::to_string(w) + "_0_1\t全体";
    for (int c = 2; c < 32; ++c) rule += "\t0";
    rule += "\r\n";
    const auto& counts = kParts[static_cast<std::size_t>(w - 1)];
    for (std::size_t i = counts.size(); i-- > 0;) {
      const int s = static_cast<int>(i) + 1;
      const int n = counts[i];
      stage += std::to_string(w) + "_" + std::to_string(s) + "\tなまえ\t説明\t2\t" + std::to_string(n) +
               "\t1\t2\t0.5\t-120\t12\t0_0\t1\r\n";
      for (int p = 1; p <= n; ++p) {
        rule += std::to_string(w) + "_" + std::to_string(s) + "_" + std::to_string(p) + "\tパーツ";
        // A chain of prerequisites, a refusal on every fifth part, priorities in part order.
        rule += p == 1 ? "\t0\t0" : "\t100\t" + std::to_string(p - 1);
        for (int c = 4; c <= 18; ++c) rule += "\t0";
        rule += p % 5 == 0 && p < n ? "\t200\t" + std::to_string(p + 1) : "\t0\t0";
        for (int c = 21; c <= 30; ++c) rule += "\t0";
        rule += "\t" + std::to_string(p) + "\r\n";
      }
    }
    files["rinsetu_" + std::to_string(w) + ".txt"] = rule;
  }
  files["stage.txt"] = stage;
  return files;
}

Tables::TextSource sourceOf(const std::map<std::string, std::string, std::less<>>& files) {
  return [&files](std::string_view name) {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
  };
}

// The 31 stage rows and the 650 part rows parsed, as the first queries of a run do.
void BM_ParseShippedTables(benchmark::State& state) {
  const auto files = shippedTexts();
  for (auto _ : state) {
    Tables t(sourceOf(files));
    benchmark::DoNotOptimize(t.getStageData(1, 1, 1));
    for (int w = 1; w <= 7; ++w) benchmark::DoNotOptimize(t.getRuleData(w, 1, 1, 2));
  }
}
BENCHMARK(BM_ParseShippedTables)->Unit(benchmark::kMillisecond);

// 30 cells of each of the 46 parts of 4_1 on a parsed table, the first time: every key is found
// by its one scan.
void BM_StartUpQueriesFirstVisit(benchmark::State& state) {
  const auto files = shippedTexts();
  for (auto _ : state) {
    state.PauseTiming();
    Tables t(sourceOf(files));
    t.getRuleData(4, 0, 1, 0);  // parses world 4
    state.ResumeTiming();
    for (int p = 1; p <= 46; ++p) {
      for (int c = 2; c <= 31; ++c) benchmark::DoNotOptimize(t.getRuleData(4, 1, p, c));
    }
  }
}
BENCHMARK(BM_StartUpQueriesFirstVisit)->Unit(benchmark::kMicrosecond);

// The same reads on a later visit: index reads only.
void BM_StartUpQueriesLaterVisit(benchmark::State& state) {
  const auto files = shippedTexts();
  Tables t(sourceOf(files));
  for (int p = 1; p <= 46; ++p) t.getRuleData(4, 1, p, 0);
  for (auto _ : state) {
    for (int p = 1; p <= 46; ++p) {
      for (int c = 2; c <= 31; ++c) benchmark::DoNotOptimize(t.getRuleData(4, 1, p, c));
    }
  }
}
BENCHMARK(BM_StartUpQueriesLaterVisit)->Unit(benchmark::kMicrosecond);

// The whole start-up of the rules of 4_1: the reads above turned into rule records, and the saved
// progress read and checked.
void BM_OpenRulesOf46Parts(benchmark::State& state) {
  const auto files = shippedTexts();
  Tables t(sourceOf(files));
  MemoryStore so;
  for (int p = 1; p <= 46; ++p) t.getRuleData(4, 1, p, 0);
  for (auto _ : state) benchmark::DoNotOptimize(PuzzleRules::open(t, so, 4, 1));
}
BENCHMARK(BM_OpenRulesOf46Parts)->Unit(benchmark::kMicrosecond);

}  // namespace
