/*
 * Tests a single sound without the manager, so the test itself has to call sound_loop() on each
 * frame for a fade or an envelope to move. A typical case starts the sound, adds a fade, mute,
 * suspension or envelope, runs frames, and compares the volumes in the log with a computed ramp.
 * Fades and envelopes advance by 100 ms slots of the play position, not by frames, which is why
 * the expected step times are uneven. A stop or a suspension releases the data, while a sound that
 * simply runs out keeps it.
 */
#include "framework/MySound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "SoundFixture.h"

namespace {

using Kind = rt::SoundLog::Kind;

// Steps one sound on every frame while it plays and fades or follows an envelope, as the engine
// does for music.
class MySoundTest : public SoundFixture {
 protected:
  // The listener holds a reference to s, so frames may run only while s is alive. Stepping is
  // skipped for a sound that neither fades nor follows an envelope.
  void stepEachFrame(MySound& s) {
    stepper.addEventListener(rt::events::ENTER_FRAME, [&s](rt::Event&) {
      if (s.isPlay() && (s.isFade() || s.isLoop())) s.sound_loop();
    });
  }
  void expectVolumes(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    // The size check has to be fatal, since the loop indexes got by the length of want. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " step " << i + 1;
  }
  rt::EventDispatcher stepper;
};

std::vector<double> ramp(double from, double by, int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(from + by * i);
  return v;
}

TEST_F(MySoundTest, AFadeInRisesInTenStepsFollowingThePosition) {
  MySound s("TONE_3S", 0, 1, 0.5, "s");
  stepEachFrame(s);
  s._play(1000);
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0) << "a fade-in starts silent";
  EXPECT_EQ(s.fadeSteps(), 10);
  std::vector<std::int64_t> stepTimes;
  std::size_t seen = 0;
  // The time limit ends the loop even if the fade never finishes. A longer volume log is the sign
  // that a step was taken.
  while (s.isFade() && now() < 3000) {
    loop().stepFrame();
    if (log.volumes("TONE_3S").size() > seen) {
      seen = log.volumes("TONE_3S").size();
      stepTimes.push_back(now());
    }
  }
  expectVolumes(log.volumes("TONE_3S"), ramp(0, 0.05, 10), "fade-in from 0 to 0.5");
  // One step per new 100 ms slot of the position, taken on the first frame that reaches it.
  EXPECT_EQ(stepTimes, (std::vector<std::int64_t>{42, 125, 209, 334, 417, 542, 625, 709, 834, 917}));
  frames(24);
  EXPECT_TRUE(s.isPlay());
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0.5) << "and plays on at its volume";
  EXPECT_EQ(log.volumes("TONE_3S").size(), 10u);
}

TEST_F(MySoundTest, AFadeOutFallsAndStopsAtItsLastStep) {
  MySound s("TONE_3S", 0, 1, 0.8, "s");
  stepEachFrame(s);
  s._play();
  int completions = 0;
  s._stop_fade(1000, [&] { ++completions; });
  ASSERT_TRUE(framesUntil([&] { return !s.isPlay(); }));
  // The tenth step stops the sound instead of setting volume 0, so a fade-out logs nine volumes
  // where a fade-in logs ten.
  expectVolumes(log.volumes("TONE_3S"), ramp(0.8, -0.08, 9), "0.72 down to 0.08");
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(s.hasData()) << "a stop releases the data";
  EXPECT_EQ(log.of(Kind::Stop, "TONE_3S").size(), 1u);
  // 100 frames are over 4 s, longer than the tone itself, so a second completion or a late end
  // notice would appear here.
  frames(100);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log.of(Kind::End).empty()) << "a stop sends no end notice";
}

TEST_F(MySoundTest, FadesShorterThanAStepTakeOneStep) {
  struct Case {
    bool fadeIn;
    int ms;
    std::vector<double> volumes;  // set after the start
    bool playsOn;
  };
  // A length under 100 ms still counts as one step. For a fade-in that step sets the full 0.8; for
  // a fade-out it is already the last one, so the sound stops and no volume is logged.
  const Case cases[] = {
      {true, 50, {0.8}, true},  // silent start, full at the first step
      {true, 99, {0.8}, true},
      {true, 0, {}, true},      // no fade at all: full at once
      {false, 50, {}, false},   // stops at the first step
      {false, 0, {}, false},
  };
  for (const auto& c : cases) {
    // Every case begins on a fresh runtime, because a fade-in case leaves its tone playing.
    rt::Runtime::reset(true);
    log.clear();
    MySound s("TONE_3S", 0, 1, 0.8, "s");
    // A dispatcher of its own for each case: declared after s, it is destroyed before s, so no
    // listener is left with a reference to a dead sound, as would happen with the fixture's
    // stepper.
    rt::EventDispatcher steps;
    steps.addEventListener(rt::events::ENTER_FRAME, [&s](rt::Event&) {
      if (s.isPlay() && (s.isFade() || s.isLoop())) s.sound_loop();
    });
    int completions = 0;
    if (c.fadeIn) {
      s._play(c.ms);
    } else {
      s._play();
      s._stop_fade(c.ms, [&] { ++completions; });
    }
    frames(5);
    const auto what = std::string(c.fadeIn ? "fade-in " : "fade-out ") + std::to_string(c.ms);
    expectVolumes(log.volumes("TONE_3S"), c.volumes, what.c_str());
    // Dividing a volume by zero steps would give an infinite or undefined value; this check
    // catches it for the 0 ms cases.
    for (const auto& e : log.entries()) EXPECT_TRUE(std::isfinite(e.volume)) << what << ": " << e.text();
    EXPECT_EQ(s.isPlay(), c.playsOn) << what;
    EXPECT_FALSE(s.isFade()) << what;
    if (!c.fadeIn) { EXPECT_EQ(completions, 1) << what; }
    if (c.playsOn) { EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0.8) << what; }
  }
}

TEST_F(MySoundTest, AFadeOutWithoutAChannelStopsAtOnceAndCallsNothing) {
  MySound s("TONE_1S", 0, 1, 1, "s");
  int completions = 0;
  // With no channel there is nothing to fade, and the completion is dropped, not run. The
  // manager's test of a finished music depends on this: its current name stays because no
  // completion clears it.
  s._stop_fade(1000, [&] { ++completions; });
  EXPECT_FALSE(s.isFade());
  frames(30);
  EXPECT_EQ(completions, 0);
}

TEST_F(MySoundTest, AFadeOutStartedWhileMutedStaysSilent) {
  MySound s("TONE_3S", 0, 1, 0.8, "s");
  stepEachFrame(s);
  s.mute(true);
  s._play();
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0) << "a muted sound starts silent";
  // The fade takes its starting volume from the channel, which is 0 while muted, and not from the
  // sound's 0.8. Its steps are therefore all 0, and unmuting halfway brings nothing back.
  s._stop_fade(1000);
  frames(6);
  s.mute(false);
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0) << "the fade runs down from the volume the channel had: 0";
  ASSERT_TRUE(framesUntil([&] { return !s.isPlay(); }));
  for (double v : log.volumes("TONE_3S")) EXPECT_EQ(v, 0);
}

TEST_F(MySoundTest, UnmutingGivesTheVolumeOfTheStepReached) {
  MySound s("TONE_3S", 0, 1, 0.5, "s");
  stepEachFrame(s);
  s._play(1000);
  s.mute(true);
  // Muting silences the channel but does not hold the fade: the steps go on counting, and unmuting
  // gives 4 * 0.05 = 0.2.
  ASSERT_TRUE(framesUntil([&] { return s.fadeStep() == 4; }));
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0);
  s.mute(false);
  EXPECT_NEAR(s.soundChannel()->volume(), 0.2, 1e-12);
}

TEST_F(MySoundTest, ASuspendedFadeInGoesOnWhereItWas) {
  MySound s("TONE_3S", 0, 1, 0.5, "s");
  stepEachFrame(s);
  s._play(1000);
  ASSERT_TRUE(framesUntil([&] { return s.fadeStep() == 4; }));
  const int pos = static_cast<int>(s.soundChannel()->position());
  s._chudan();
  EXPECT_TRUE(s.isChudan());
  EXPECT_FALSE(s.isPlay());
  EXPECT_FALSE(s.hasData()) << "a suspended sound holds no data";
  EXPECT_EQ(s.chudanPosition(), pos);
  // A minute passes while the sound is suspended. Neither the recorded position nor the fade step
  // may depend on the clock.
  loop().advanceBy(60000);

  // Clearing the log leaves only the steps after the resumption: six of the ten, since four were
  // taken before.
  log.clear();
  s._rePlay();
  EXPECT_FALSE(s.isChudan());
  ASSERT_TRUE(s.isPlay());
  EXPECT_DOUBLE_EQ(s.soundChannel()->position(), pos) << "resumes at the recorded position";
  EXPECT_NEAR(s.soundChannel()->volume(), 0.2, 1e-12) << "at the volume of the step reached";
  ASSERT_TRUE(framesUntil([&] { return !s.isFade(); }));
  expectVolumes(log.volumes("TONE_3S"), ramp(0.2, 0.05, 6), "the steps left, 0.25 to 0.5");
}

TEST_F(MySoundTest, SuspendingAFadeOutRunsItsCompletionThen) {
  MySound s("TONE_3S", 0, 1, 0.8, "s");
  stepEachFrame(s);
  s._play();
  int completions = 0;
  s._stop_fade(1000, [&] { ++completions; });
  frames(6);
  // Suspending finishes a fade-out early and runs its completion at once. Resuming afterwards must
  // not run it a second time.
  s._chudan();
  EXPECT_EQ(completions, 1);
  s._rePlay();
  frames(100);
  EXPECT_EQ(completions, 1);
}

TEST_F(MySoundTest, OnePassPlaysOnceAndKeepsItsData) {
  MySound s("TICK", 0, 1, 1, "s");
  s._play();
  frames(3);
  EXPECT_FALSE(s.isPlay());
  EXPECT_EQ(s.soundChannel(), nullptr);
  EXPECT_TRUE(s.hasData()) << "finished: the data stays until the next stop";
  EXPECT_EQ(log.of(Kind::Play).size(), 1u);
  s._stop();
  EXPECT_FALSE(s.hasData());
}

TEST_F(MySoundTest, PassesCountAgainAfterAResumption) {
  MySound s("BLIP", 0, 3, 1, "s");  // 100 ms a pass
  s._play();
  ASSERT_TRUE(framesUntil([&] { return s.passesDone() == 1; }));
  // A new pass begins at position 0, so this waits until the second pass has moved on; otherwise
  // the recorded position could not be told from a fresh start.
  ASSERT_TRUE(framesUntil([&] { return s.soundChannel()->position() > 0; }));
  s._chudan();
  const int at = s.chudanPosition();
  EXPECT_GT(at, 0);
  log.clear();
  s._rePlay();
  ASSERT_TRUE(framesUntil([&] { return !s.isPlay(); }));
  // The rest of the suspended pass, then two more: the count starts again from 0.
  const auto plays = log.of(Kind::Play, "BLIP");
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_DOUBLE_EQ(plays[0].positionMs, at);
  EXPECT_DOUBLE_EQ(plays[1].positionMs, 0);
  EXPECT_DOUBLE_EQ(plays[2].positionMs, 0);
}

TEST_F(MySoundTest, MusicPassesStartTenMillisecondsIn) {
  MySound s("BLIP", 10, 3, 1, "m");
  stepEachFrame(s);
  s._play(1000);
  EXPECT_DOUBLE_EQ(s.soundChannel()->position(), 10);
  frames(1);
  EXPECT_EQ(s.fadeStep(), 1) << "at 10 ms a pass is in slot 1 at once, so the first frame steps";
  ASSERT_TRUE(framesUntil([&] { return !s.isPlay(); }));
  const auto plays = log.of(Kind::Play, "BLIP");
  ASSERT_EQ(plays.size(), 3u);
  // The start offset holds for the later passes too, not just the first, so each pass plays 90 of
  // the 100 ms.
  for (const auto& p : plays) EXPECT_DOUBLE_EQ(p.positionMs, 10);
  EXPECT_EQ(s.soundLen(), 0) << "(100 - 10) / 100 whole slots";
}

TEST_F(MySoundTest, EnvelopePointsMakeALinearCurve) {
  MySound s("TONE_1S", 0, 1, 1, "s");
  EXPECT_EQ(s.envelope().size(), 0u);
  // Two end points are enough: the slots between them are filled in on a straight line. 1 s makes
  // 10 slots and so 11 points, counting both ends.
  s._start_vol(0);
  EXPECT_TRUE(s.hasData()) << "an envelope point makes the data";
  EXPECT_EQ(s.soundLen(), 10);
  s._end_vol(1);
  ASSERT_EQ(s.envelope().size(), 11u);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(s.envelope()[k], k / 10.0, 1e-12) << "slot " << k;
  EXPECT_TRUE(s.isName());
  EXPECT_TRUE(s.isLoop()) << "its ends differ, so it must be stepped";

  // Each new point redraws the curve up to its neighbouring set points. From 0.5 at slot 1 to 1 at
  // slot 10 is 0.5 / 9 a slot, about 0.556 at slot 2. Once the end becomes 0 the same stretch
  // falls, and slot 5, four slots on, is about 0.278.
  s._insert_vol(50, 0.5);  // below 100 ms counts as 100: slot 1
  EXPECT_DOUBLE_EQ(s.envelope()[1], 0.5);
  EXPECT_NEAR(s.envelope()[2], 0.5 + 0.5 / 9, 1e-12);
  s._insert_vol(99999, -3);  // past the end: the last slot, raised to 0
  EXPECT_DOUBLE_EQ(s.envelope()[10], 0);
  EXPECT_NEAR(s.envelope()[5], 0.5 - 0.5 / 9 * 4, 1e-12);
}

TEST_F(MySoundTest, AnEnvelopeDrivesTheChannelTimesTheMasterVolume) {
  MySound s("TONE_1S", 0, 1, 1, "s");
  stepEachFrame(s);
  s.changeMasterVol(0.5);
  s._start_vol(0);
  s._end_vol(1);
  s._play();
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0);
  ASSERT_TRUE(framesUntil([&] { return s.position() == 5; }));
  // Slot 5 of a curve from 0 to 1 is 0.5, and the master volume of 0.5 halves it to 0.25.
  EXPECT_NEAR(s.soundChannel()->volume(), 0.25, 1e-12);
  s._reset_vol();
  EXPECT_FALSE(s.isPlay());
  EXPECT_FALSE(s.isName());
  EXPECT_EQ(s.soundChannel(), nullptr);
  EXPECT_EQ(rt::SoundSystem::get().mixer().voiceCount(), 0u) << "a reset leaves nothing sounding";
}

TEST_F(MySoundTest, VolumesAboveOneReachTheChannel) {
  MySound s("TONE_1S", 0, 1, 1.5, "s");
  s._play();
  // The sound does not clamp to 1 on the way to the channel; the cap of 2.5 belongs to
  // registration in the manager.
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 1.5);
}

TEST_F(MySoundTest, MasterVolumesAreCutToThousandths) {
  MySound s("TONE_1S", 0, 1, 0.8, "s");
  s.changeMasterVol(0.333);
  // 0.8 * 0.333 is 0.2664, and the digits after the third are dropped.
  EXPECT_DOUBLE_EQ(s.currentVol(), 0.266);
  s._play();
  s.changeMasterVol(0.5);
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0.4);
  s.mute(true);
  // A master volume set during a mute is ignored, not kept for later: unmuting gives 0.8 * 0.5 =
  // 0.4, not 0.8.
  s.changeMasterVol(1);
  s.mute(false);
  EXPECT_DOUBLE_EQ(s.soundChannel()->volume(), 0.4) << "while muted neither the channel nor its volume change";
}

}  // namespace
