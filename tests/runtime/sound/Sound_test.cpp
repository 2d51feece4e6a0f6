/*
 * Checks sounds from symbol to end notice on the virtual clock, with no device opened, so
 * positions move only when a test advances time. A symbol leads to a file, the file to decoded
 * data, and play returns a channel that the test owns while its voice runs in the shared mixer.
 * The end of a pass comes back from the frame loop through the channel's callback. The runtime and
 * the symbol table are shared, so the fixture resets both before and after each test.
 */
#include "runtime/sound/Sound.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "WavWriter.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSymbols.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/testing/TempDir.h"

namespace rt {
namespace {

// Sounds on the virtual clock: a 1 s tone "TONE" and a 100 ms "BLIP", from files of a temp folder.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::reset(true);
    SoundSymbols::get().clear();
    soundtest::writeTone((dir / "tone.wav").string(), 1000);
    soundtest::writeTone((dir / "blip.wav").string(), 100);
    SoundSymbols::get().add("TONE", (dir / "tone.wav").string());
    SoundSymbols::get().add("BLIP", (dir / "blip.wav").string());
  }
  void TearDown() override {
    // Channels a test holds as locals are destroyed before this runs, so they have stopped by the
    // time the runtime is reset.
    Runtime::reset(true);
    SoundSymbols::get().clear();
  }
  // Asks for the loop on each call instead of keeping a reference, because a reset of the runtime
  // brings a new loop.
  FrameLoop& loop() { return Runtime::get().loop(); }

  testkit::TempDir dir;
};

TEST_F(SoundTest, PositionsFollowTheVirtualClock) {
  auto sound = Sound::fromSymbol("TONE");
  EXPECT_DOUBLE_EQ(sound->length(), 1000);
  auto channel = sound->play(10, 0.5);
  EXPECT_EQ(SoundSystem::get().deviceName(), "virtual");
  EXPECT_DOUBLE_EQ(channel->position(), 10) << "a pass started 10 ms in reads 10 at once";
  loop().advanceBy(250);
  EXPECT_DOUBLE_EQ(channel->position(), 260);
  ASSERT_TRUE(loop().stepFrame());
  // The sound began at time 0, so its position is the 10 ms offset plus the clock, whatever length
  // the frame step had.
  EXPECT_DOUBLE_EQ(channel->position(), 10 + static_cast<double>(getTimer()));
  EXPECT_DOUBLE_EQ(channel->volume(), 0.5);
}

TEST_F(SoundTest, TheEndOfAPassIsNoticedOnceFromTheFrameLoop) {
  auto channel = Sound::fromSymbol("BLIP")->play();
  int ends = 0;
  std::int64_t endedAt = -1;
  channel->setOnComplete([&] {
    ++ends;
    endedAt = getTimer();
  });
  // 99 ms is one short of the blip's length. The stepping after it is bounded at 1000 ms, so a
  // notice that never comes fails the test instead of hanging it.
  loop().advanceBy(99);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(channel->playing());
  while (ends == 0 && getTimer() < 1000) loop().stepFrame();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(endedAt, 125) << "the first frame after 100 ms (frames at 24 fps: 42, 84, 125)";
  EXPECT_DOUBLE_EQ(channel->position(), 100);
  loop().advanceBy(1000);
  EXPECT_EQ(ends, 1);
}

TEST_F(SoundTest, AStopSendsNoNoticeNotEvenOneAlreadyDue) {
  int ends = 0;
  auto stopped = Sound::fromSymbol("BLIP")->play();
  stopped->setOnComplete([&] { ++ends; });
  loop().advanceBy(50);
  stopped->stop();
  EXPECT_DOUBLE_EQ(stopped->position(), 50) << "a stopped channel keeps its position";

  auto due = Sound::fromSymbol("BLIP")->play();
  due->setOnComplete([&] { ++ends; });
  // Moving the clock without the loop puts the pass beyond its 100 ms while the notice is still
  // pending; the stop has to cancel it before the loop next polls.
  Runtime::get().virtualClock()->advance(500);  // the clock moved, nothing polled yet
  EXPECT_FALSE(due->playing());
  due->stop();
  loop().advanceBy(100);

  {
    auto dropped = Sound::fromSymbol("BLIP")->play();  // destroying the channel stops it
    dropped->setOnComplete([&] { ++ends; });
  }
  loop().advanceBy(500);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(SoundSystem::get().mixer().voiceCount(), 0u);
}

TEST_F(SoundTest, ANoticeMayReplaceItsOwnChannel) {
  // The way a sound of several passes goes on: the end of one pass starts the next.
  auto sound = Sound::fromSymbol("BLIP");
  std::unique_ptr<SoundChannel> channel = sound->play();
  int passes = 0;
  // A lambda cannot name itself, so it is held in a std::function that it can pass on to the next
  // channel. Passes 1 and 2 each start another; pass 3 drops the channel and leaves it null.
  std::function<void()> next = [&] {
    ++passes;
    if (passes < 3) {
      channel = sound->play();  // destroys the channel whose notice this is
      channel->setOnComplete(next);
    } else {
      channel.reset();
    }
  };
  channel->setOnComplete(next);
  loop().advanceBy(1000);
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(channel, nullptr);
}

TEST_F(SoundTest, AThrowingNoticeIsLoggedAndTheOtherEndsOfItsPollStillArrive) {
  TraceCapture trace;
  auto sound = Sound::fromSymbol("BLIP");
  auto first = sound->play();
  auto second = sound->play();  // ends together with the first
  int ends = 0;
  // Both notices throw, so whichever runs first, the other arrives only if faults are caught per
  // notice and not around the whole poll.
  first->setOnComplete([&] {
    ++ends;
    throw std::runtime_error("notice fault");
  });
  second->setOnComplete([&] {
    ++ends;
    throw std::runtime_error("notice fault");
  });
  loop().advanceBy(1000);
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(trace.contains("notice fault"));
}

TEST_F(SoundTest, StopAllStopsEverySoundWithoutNotices) {
  SoundLog log;
  int ends = 0;
  auto a = Sound::fromSymbol("TONE")->play();
  auto b = Sound::fromSymbol("BLIP")->play();
  a->setOnComplete([&] { ++ends; });
  b->setOnComplete([&] { ++ends; });
  // 20 ms is short of both lengths, so neither sound has ended by itself when stopAll comes.
  loop().advanceBy(20);
  SoundSystem::get().stopAll();
  EXPECT_FALSE(a->playing());
  EXPECT_FALSE(b->playing());
  // Runs past the natural end of the 1000 ms tone, so a voice that had survived the stop would
  // have sent its notice by now.
  loop().advanceBy(2000);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(log.of(SoundLog::Kind::StopAll).size(), 1u);
  EXPECT_TRUE(log.of(SoundLog::Kind::End).empty());
}

TEST_F(SoundTest, AMissingSymbolIsSilenceWithOneWarning) {
  TraceCapture trace;
  auto first = Sound::fromSymbol("NO_SUCH_SOUND");
  auto second = Sound::fromSymbol("NO_SUCH_SOUND");
  EXPECT_EQ(trace.count("NO_SUCH_SOUND"), 1u);
  EXPECT_TRUE(trace.contains("[Sound] <WARNING> NO_SUCH_SOUND plays as silence"));
  EXPECT_DOUBLE_EQ(first->length(), 0);
  int ends = 0;
  auto channel = second->play(10, 1);
  channel->setOnComplete([&] { ++ends; });
  EXPECT_DOUBLE_EQ(channel->position(), 0) << "a start past the end is at the end";
  loop().stepFrame();
  EXPECT_EQ(ends, 1) << "silence ends at once, so a caller waiting for the end is not stuck";
}

TEST_F(SoundTest, ABrokenFileIsSilenceWithOneWarning) {
  // Six bytes: the first tag is right, but the file breaks off inside the size field, before any
  // WAVE tag.
  soundtest::writeFile((dir / "broken.wav").string(), {'R', 'I', 'F', 'F', 0, 0});
  SoundSymbols::get().add("BROKEN", (dir / "broken.wav").string());
  TraceCapture trace;
  auto sound = Sound::fromSymbol("BROKEN");
  EXPECT_DOUBLE_EQ(sound->length(), 0);
  EXPECT_EQ(trace.count("BROKEN plays as silence"), 1u);
  EXPECT_TRUE(trace.contains("not a RIFF WAVE file"));
}

TEST_F(SoundTest, ListingsMapSymbolsToFilesBesideThem) {
  SoundSymbols::get().clear();
  const std::string listing = R"({"symbols": {
      "X": {"type": "sound", "file": "tone.wav"},
      "Y": {"type": "sound"},
      "ART": {"type": "shape"}}})";
  soundtest::writeFile((dir / "sounds.json").string(), std::vector<std::uint8_t>(listing.begin(), listing.end()));
  TraceCapture trace;
  EXPECT_TRUE(SoundSymbols::get().loadListing((dir / "sounds.json").string()));
  EXPECT_EQ(SoundSymbols::get().resolve("X"), (dir / "tone.wav").string());
  EXPECT_FALSE(SoundSymbols::get().resolve("Y")) << "a sound without a file is skipped";
  EXPECT_TRUE(trace.contains("the sound Y names no file"));
  EXPECT_FALSE(SoundSymbols::get().resolve("ART")) << "other symbols are the art library's";
  EXPECT_FALSE(SoundSymbols::get().loadListing((dir / "none.json").string()));
}

TEST_F(SoundTest, TheArtLibrarysSoundsAnswerFirst) {
  ASSERT_TRUE(ArtLibrary::get().loadText(R"({"symbols": {"TONE": {"type": "sound", "file": "blip.wav"}}})",
                                         dir.path().string()));
  EXPECT_DOUBLE_EQ(Sound::fromSymbol("TONE")->length(), 100) << "the library's TONE is the blip";
  EXPECT_DOUBLE_EQ(Sound::fromSymbol("BLIP")->length(), 100) << "what it lacks comes from our listing";
  // The fixture does not clear the art library, so without this a later test would get the blip
  // for TONE. The next lookup also shows that the earlier answer does not stick to the name.
  ArtLibrary::get().clear();
  EXPECT_DOUBLE_EQ(Sound::fromSymbol("TONE")->length(), 1000);
}

TEST_F(SoundTest, AResetOfTheRuntimeStopsEverySound) {
  int ends = 0;
  auto channel = Sound::fromSymbol("TONE")->play();
  channel->setOnComplete([&] { ++ends; });
  // The channel is held across the reset, so it must still answer playing() and be destroyed
  // later, after its loop has been replaced.
  Runtime::reset(true);
  EXPECT_FALSE(channel->playing());
  Runtime::get().loop().advanceBy(2000);
  EXPECT_EQ(ends, 0);
  // and sound works on the new loop
  auto again = Sound::fromSymbol("BLIP")->play();
  again->setOnComplete([&] { ++ends; });
  Runtime::get().loop().advanceBy(200);
  EXPECT_EQ(ends, 1);
}

TEST_F(SoundTest, TheLogRecordsWhatWasHeard) {
  SoundLog log;
  auto channel = Sound::fromSymbol("BLIP")->play(0, 0.5);
  loop().advanceBy(40);
  channel->setVolume(1.5);
  channel->setVolume(1.5);  // no change, no entry
  // 40 + 100 = 140 ms passes the blip's 100 ms, which adds the End entry.
  loop().advanceBy(100);
  ASSERT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(log.entries()[0].text(), "0 play BLIP @0 0.5");
  EXPECT_EQ(log.entries()[1].text(), "40 volume BLIP @40 1.5");
  EXPECT_EQ(log.entries()[2].kind, SoundLog::Kind::End);
  // The opening 0.5 belongs to the play entry, so only the change to 1.5 is listed.
  EXPECT_EQ(log.volumes("BLIP"), std::vector<double>{1.5});
}

}  // namespace
}  // namespace rt
