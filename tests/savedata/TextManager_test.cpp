/*
 * Follows a text from its registration to the caller: addFile() starts a load, pumping lets it
 * finish, and getLoadText() answers an empty string until the normalised text is there. Tables
 * reads through a lookup function, so it asks for a text only when needed and keeps what it has
 * parsed. The last case checks the normalisation rules alone, without files.
 */
#include "savedata/TextManager.h"

#include <gtest/gtest.h>

#include "InstallDir.h"
#include "runtime/core/Trace.h"
#include "runtime/testing/Pump.h"
#include "savedata/Tables.h"

namespace {

using TextManagerTest = InstallDirTest;

TEST_F(TextManagerTest, TextsArriveOnALaterFrameNormalised) {
  write("stage.txt", " \r\n\r\n名\t数\r\n1_1\tいす\t5\n1_2\tx\r  \r\n\n");
  TextManager texts;
  texts.addFile("stage.txt");
  EXPECT_EQ(texts.getLoadText("stage.txt"), "") << "nothing arrives inside addFile";
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !texts.getLoadText("stage.txt").empty(); }));
  EXPECT_EQ(texts.getLoadText("stage.txt"), "名\t数\r1_1\tいす\t5\r1_2\tx");
}

TEST_F(TextManagerTest, TablesAnswerNullUntilTheTextIsThereAndKeepAnsweringAfterClearAllText) {
  write("stage.txt", "名\t数\n1_1\tいす\t5\n");
  write("rinsetu_1.txt", "番号\tパーツ名\n1_1_1\tあし\n");
  TextManager texts;
  // The lookup holds a reference to texts, which therefore has to be declared before tables and
  // outlive it.
  Tables tables([&](std::string_view name) { return texts.getLoadText(name); });
  for (int w = 1; w <= 7; ++w) texts.addFile("rinsetu_" + std::to_string(w) + ".txt");
  texts.addFile("stage.txt");
  EXPECT_EQ(tables.getStageData(1, 1, 1), "null");
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return !texts.getLoadText("stage.txt").empty(); }));
  // Only stage.txt was waited for. The extra pumping lets rinsetu_1.txt arrive too, so that the
  // final "null" is due to the clear and not to an unfinished load.
  rt::testkit::pumpFor(20);
  EXPECT_EQ(tables.getStageData(1, 1, 1), "いす");

  texts.clearAllText();
  EXPECT_EQ(texts.getLoadText("stage.txt"), "");
  EXPECT_EQ(texts.getLoadText("rinsetu_1.txt"), "");
  EXPECT_EQ(tables.getStageData(1, 1, 2), "5") << "parsed before the clear";
  // Unlike the stage table, this one is first asked for after the clear, when its text is already
  // empty.
  EXPECT_EQ(tables.getRuleData(1, 1, 1, 1), "null") << "world 1 was not parsed before the clear";
}

TEST_F(TextManagerTest, AMissingFileStaysEmptyWithoutALine) {
  TextManager texts;
  rt::TraceCapture trace;
  texts.addFile("rinsetu_3.txt");
  rt::testkit::pumpFor(30);
  EXPECT_EQ(texts.getLoadText("rinsetu_3.txt"), "");
  EXPECT_TRUE(trace.lines().empty());
}

TEST_F(TextManagerTest, ASecondRegistrationAnswersFromThenOn) {
  write("stage.txt", "old");
  TextManager texts;
  texts.addFile("stage.txt");
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return texts.getLoadText("stage.txt") == "old"; }));
  write("stage.txt", "new");
  texts.addFile("stage.txt");
  // Registering a name again drops the old text at once, so "old" is not served while "new" is
  // loading.
  EXPECT_EQ(texts.getLoadText("stage.txt"), "") << "the new loader has not loaded yet";
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return texts.getLoadText("stage.txt") == "new"; }));
}

TEST_F(TextManagerTest, ANameNeverRegisteredAnswersEmptyWithOneErrorLine) {
  TextManager texts;
  rt::TraceCapture trace;
  EXPECT_EQ(texts.getLoadText("rinsetu_8.txt"), "");
  EXPECT_EQ(texts.getLoadText("rinsetu_8.txt"), "");
  // Both lookups fall inside the capture, yet one line is expected: asking again for the same
  // unknown name adds nothing to the log.
  EXPECT_EQ(trace.count("[TextManager] <ERROR> getLoadText() @ rinsetu_8.txt is not registered"), 1u);
}

TEST(TextLoader, NormalisationTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // LF followed by CR counts as two breaks, hence "a\r\rb". Spaces and breaks are trimmed at the
  // ends but tabs survive.
  const Case cases[] = {
      {"a\r\nb", "a\rb"},       {"a\nb", "a\rb"},         {"a\rb", "a\rb"},     {"a\n\rb", "a\r\rb"},
      {"\t a \t", "\t a \t"},   {" \r\n a\r\n \n", "a"}, {"\r\n\r\n", ""},     {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextLoader::normalize(c.in), c.out) << c.in;
}

}  // namespace
