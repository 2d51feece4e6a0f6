/*
 * Exercises TextFileManager from the outside, through real files and its two callbacks. A typical
 * case writes its files, attaches a Reports recorder, calls load() and pumps until a completion
 * has been recorded, since the texts arrive after load() returns. The recorded progress and
 * completions are then compared whole, so an extra or missing call fails as surely as a wrong one.
 * The remaining cases cover the edges of a batch: an overlapping load, an unreadable file, an
 * empty list, disposal and debug output.
 */
#include "savedata/TextFileManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InstallDir.h"
#include "runtime/core/Trace.h"
#include "runtime/testing/Pump.h"

namespace {

// Records what a batch reports.
struct Reports {
  // Pairs are (total, loaded), in the order the callback passes them.
  std::vector<std::pair<int, int>> progress;
  std::vector<TextFileManager::Texts> completions;

  // Both callbacks capture this recorder's address, so it must neither move nor die while the
  // manager can still report.
  void attach(TextFileManager& m) {
    m.setProgressCallback([this](int total, int loaded) { progress.emplace_back(total, loaded); });
    m.setCompletionCallback([this](const TextFileManager::Texts& t) { completions.push_back(t); });
  }
};

using TextFileManagerTest = InstallDirTest;

TEST_F(TextFileManagerTest, ABatchReportsEachFileAndHandsOverTheTextsInNameOrder) {
  write("a.txt", "A");
  write("b.txt", "B");
  write("c.txt", "C");
  TextFileManager m;
  Reports r;
  r.attach(m);
  m.load({"c.txt", "a.txt", "b.txt", "a.txt"});
  EXPECT_TRUE(m.loading());
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !r.completions.empty(); }));
  // The total counts requests, not distinct files: a.txt is asked for twice, so three files on
  // disk still give 4.
  EXPECT_EQ(r.progress, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}, {4, 4}}));
  ASSERT_EQ(r.completions.size(), 1u);
  // The order is that of the request (c, a, b, a), not alphabetical.
  const TextFileManager::Texts expected = {{"c.txt", "C"}, {"a.txt", "A"}, {"b.txt", "B"}, {"a.txt", "A"}};
  EXPECT_EQ(r.completions[0], expected) << "the same name twice loads twice";
  EXPECT_FALSE(m.loading());
}

TEST_F(TextFileManagerTest, LineBreaksAreConvertedOnlyWhenAsked) {
  write("t.txt", "\r\n\r\na\r\nb\r\n");
  for (bool convert : {false, true}) {
    TextFileManager m("textfile/", convert);
    Reports r;
    r.attach(m);
    m.load({"t.txt"});
    ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !r.completions.empty(); }));
    // With conversion the two leading breaks and the trailing one disappear and the inner CRLF
    // becomes a single CR; without it the text comes back unchanged.
    EXPECT_EQ(r.completions[0][0].second, convert ? "a\rb" : "\r\n\r\na\r\nb\r\n") << convert;
  }
}

TEST_F(TextFileManagerTest, ASecondLoadWhileOneRunsIsRefusedWithAWarning) {
  write("a.txt", "A");
  write("b.txt", "B");
  TextFileManager m;
  Reports r;
  r.attach(m);
  m.load({"a.txt"});
  rt::TraceCapture trace;
  m.load({"b.txt"});
  EXPECT_EQ(trace.count("[TextFileManager] <WARNING> startLoadingFiles() @ 既に読み込み処理が実行中です。"), 1u);
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !r.completions.empty(); }));
  // Pumping on after the first completion gives a wrongly accepted second batch time to show
  // itself.
  rt::testkit::pumpFor(20);
  EXPECT_EQ(r.completions, (std::vector<TextFileManager::Texts>{{{"a.txt", "A"}}}));
}

TEST_F(TextFileManagerTest, AFileThatCannotBeReadStillCompletesTheBatch) {
  write("a.txt", "A");
  TextFileManager m;
  Reports r;
  r.attach(m);
  rt::TraceCapture trace;
  m.load({"gone.txt", "a.txt"});
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !r.completions.empty(); }));
  // The unreadable file keeps its place in the list as nullopt, which callers can tell apart from
  // a file that is merely empty.
  EXPECT_EQ(r.completions[0], (TextFileManager::Texts{{"gone.txt", std::nullopt}, {"a.txt", "A"}}));
  EXPECT_EQ(r.progress.back(), std::make_pair(2, 2));
  EXPECT_EQ(trace.count("<WARNING>"), 1u);
  EXPECT_FALSE(m.loading());

  // The manager is free for the next batch.
  m.load({"a.txt"});
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return r.completions.size() == 2; }));
}

TEST_F(TextFileManagerTest, AnEmptyListCompletesAtOnce) {
  TextFileManager m;
  Reports r;
  r.attach(m);
  m.load({});
  // Nothing is pumped here, so both callbacks must have run inside load() itself.
  EXPECT_EQ(r.progress, (std::vector<std::pair<int, int>>{{0, 0}}));
  // The double braces mean one completion carrying an empty list, not an absence of completions.
  EXPECT_EQ(r.completions, (std::vector<TextFileManager::Texts>{{}}));
  EXPECT_FALSE(m.loading());
}

TEST_F(TextFileManagerTest, DisposeStopsARunningBatchAndIsHarmlessBeforeAnyLoad) {
  write("a.txt", "A");
  TextFileManager idle;
  idle.dispose();

  TextFileManager m;
  Reports r;
  r.attach(m);
  m.load({"a.txt"});
  m.dispose();
  rt::testkit::pumpFor(30);
  EXPECT_TRUE(r.progress.empty());
  EXPECT_TRUE(r.completions.empty());
  EXPECT_FALSE(m.loading());

  // A batch may dispose its manager from its own completion.
  r.attach(m);
  // Disposal happens here while the manager is still delivering its completion. The texts are
  // copied into the recorder first, so the size check below does not depend on the manager's own
  // data.
  m.setCompletionCallback([&](const TextFileManager::Texts& t) {
    r.completions.push_back(t);
    m.dispose();
  });
  m.load({"a.txt", "a.txt"});
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !r.completions.empty(); }));
  EXPECT_EQ(r.completions[0].size(), 2u);
}

TEST_F(TextFileManagerTest, DebugLinesOnlyWithTheSwitchOn) {
  write("a.txt", "A");
  for (bool debug : {false, true}) {
    rt::TraceCapture trace;
    TextFileManager m("textfile/", false, debug);
    Reports r;
    r.attach(m);
    m.load({"a.txt"});
    ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !r.completions.empty(); }));
    // Comparing with the flag checks both directions: the lines must appear when it is on and be
    // absent when it is off.
    EXPECT_EQ(trace.contains("[TextFileManager] startLoadingFiles() @ ファイルの読み込みを開始。"), debug);
    EXPECT_EQ(trace.contains("[TextFileLoader] completeListener()"), debug);
    EXPECT_EQ(trace.contains("[TextFileManager] fileLoadedCallback() @ 読み込み完了。fileName: a.txt, loaded: 1/1"), debug);
  }
}

}  // namespace
