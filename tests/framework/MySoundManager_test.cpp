/*
 * Runs the sound manager on simulated frames and compares what it reports with the channel of a
 * single sound and with the log of plays, volumes and stops. The tests start sounds by registered
 * name, let frames pass so that fades, one-pass sounds and the delayed flush move on, and then
 * look at the result. Much of the behaviour hangs on shared state: the name of the current music,
 * the cache of started effects, and app.chudanFlg, which is set before suspending and cleared
 * before resuming. Start times decide which effect leaves the cache, so the frames between two
 * starts matter.
 */
#include "framework/MySoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SoundFixture.h"

namespace {

using Kind = rt::SoundLog::Kind;

class MySoundManagerTest : public SoundFixture {
 protected:
  // Effects "A" to "F" and "OKU1" to "OKU5" on a 1 s tone, "SHORT" on a 100 ms blip; music "m1"
  // and "m2" on a 3 s tone and "once" (one pass) on the blip, all music from 10 ms in.
  void SetUp() override {
    SoundFixture::SetUp();
    sm = std::make_unique<MySoundManager>(&app);
    for (const char* n : {"A", "B", "C", "D", "E", "F", "OKU1", "OKU2", "OKU3", "OKU4", "OKU5"}) {
      sm->addSE(n, "TONE_1S", 0, 1, 1);
    }
    sm->addSE("SHORT", "BLIP", 0, 1, 1);
    sm->addBGM("m1", "TONE_3S", 10, 100000, 0.5);
    sm->addBGM("m2", "TONE_3S", 10, 100000, 0.8);
    sm->addBGM("once", "BLIP", 10, 1, 1);
    // Several tests count log entries or expect none, so they must begin without anything the
    // set-up may have logged.
    log.clear();
  }
  void TearDown() override {
    // The manager was built on &app, so it goes before the fixture takes its surroundings down.
    sm.reset();
    SoundFixture::TearDown();
  }
  // Asks both the sound's own state and its channel. An unregistered name gives false, and
  // isPlay() has to come before the channel is read, because a finished sound has a null channel.
  bool sounding(const char* name) {
    MySound* s = sm->findSE(name);
    return s && s->isPlay() && s->soundChannel()->playing();
  }
  std::unique_ptr<MySoundManager> sm;
};

TEST_F(MySoundManagerTest, TheFirstRunStoresTheMasterVolumes) {
  // The fixture's engine met an empty store.
  EXPECT_EQ(store->data->get("masterVolIni").toInt(), 1);
  EXPECT_EQ(store->data->get("bgmVol").toNumber(), 1);
  EXPECT_EQ(store->data->get("seVol").toNumber(), 1);
  EXPECT_EQ(store->flushCount, 1) << "flushed at once";

  // With masterVolIni already 1, a second manager takes the saved 0.5 and 0.8 instead of storing 1
  // over them, and so has nothing to flush.
  store->data->set("bgmVol", 0.5);
  store->data->set("seVol", 0.8);
  MySoundManager later(&app);
  EXPECT_DOUBLE_EQ(later.bgmVol(), 0.5);
  EXPECT_DOUBLE_EQ(later.seVol(), 0.8);
  EXPECT_EQ(store->flushCount, 1) << "set up once only";
}

TEST_F(MySoundManagerTest, ABrokenSavedVolumeIsReadAsAVolume) {
  struct Case {
    rt::Value saved;
    double read;
  };
  // Numbers are clamped to 0..1, so 40 reads as 1 and -3 as 0. A text or a missing value falls
  // back to full volume, not to silence.
  const std::vector<Case> cases = {
      {rt::Value(40), 1}, {rt::Value(-3), 0}, {rt::Value("loud"), 1}, {rt::Value(), 1}, {rt::Value(0.25), 0.25}};
  for (const Case& c : cases) {
    store->data->set("bgmVol", c.saved);
    store->data->set("seVol", c.saved);
    MySoundManager later(&app);
    EXPECT_DOUBLE_EQ(later.bgmVol(), c.read) << c.saved.toText();
    EXPECT_DOUBLE_EQ(later.seVol(), c.read) << c.saved.toText();
  }
}

TEST_F(MySoundManagerTest, MasterVolumesAreCutToHundredthsAndClamped) {
  // 0.29 becomes 0.28 because 0.29 * 100 is 28.999999999999996 in a double and the cut drops the
  // fraction instead of rounding. 1.5 and -0.2 end at the limits.
  const std::pair<double, double> cases[] = {{0.29, 0.28}, {1.5, 1}, {-0.2, 0}, {0.5, 0.5}, {1, 1}};
  for (const auto& [written, stored] : cases) {
    sm->bgmVol(written);
    EXPECT_DOUBLE_EQ(sm->bgmVol(), stored) << written;
    EXPECT_DOUBLE_EQ(store->data->get("bgmVol").toNumber(), stored) << written;
    EXPECT_DOUBLE_EQ(sm->findBGM("m1")->masterVolume(), stored) << "every music takes it";
  }
  sm->bgmVol(0.5);
  sm->seVol(0.8);
  // This getter changes state: it averages 0.5 and 0.8 to 0.65, and the store and the registered
  // effects then hold the average as well.
  EXPECT_DOUBLE_EQ(sm->masterVol(), 0.65) << "reading evens the two out";
  EXPECT_DOUBLE_EQ(store->data->get("seVol").toNumber(), 0.65);
  EXPECT_DOUBLE_EQ(sm->findSE("A")->currentVol(), 0.65);
}

TEST_F(MySoundManagerTest, ABurstOfVolumeChangesIsFlushedOnceASecondAfterTheLast) {
  const int before = store->flushCount;
  // Each change starts the countdown again. The first two are 5 frames apart and the third follows
  // 5 frames later, so the 24 frames count from masterVol(0.7): 23 frames leave the flush pending
  // and the next one does it, once for all three changes.
  sm->bgmVol(0.5);
  frames(5);
  sm->seVol(0.5);
  frames(5);
  sm->masterVol(0.7);
  frames(23);
  EXPECT_EQ(store->flushCount, before);
  EXPECT_TRUE(sm->isFlushPending());
  frames(1);
  EXPECT_EQ(store->flushCount, before + 1) << "soDelayMax = 24 frames after the last change";
  EXPECT_DOUBLE_EQ(store->saved->get("bgmVol").toNumber(), 0.7);
  frames(48);
  EXPECT_EQ(store->flushCount, before + 1);
}

TEST_F(MySoundManagerTest, FiveCopiesOverlapAndASixthEffectCutsTheFirst) {
  // One frame between starts gives each effect its own start time, so the order of eviction is the
  // order of this list.
  for (const char* n : {"OKU1", "OKU2", "OKU3", "OKU4", "OKU5"}) {
    sm->playSE(n);
    frames(1);
  }
  for (const char* n : {"OKU1", "OKU2", "OKU3", "OKU4", "OKU5"}) EXPECT_TRUE(sounding(n)) << n;
  EXPECT_EQ(rt::SoundSystem::get().mixer().voiceCount(), 5u);

  sm->playSE("A");
  EXPECT_FALSE(sounding("OKU1")) << "the one started first is cut";
  EXPECT_FALSE(sm->findSE("OKU1")->hasData());
  EXPECT_FALSE(sm->isCachedSE("OKU1"));
  EXPECT_EQ(sm->cachedSECount(), 5u);
  EXPECT_TRUE(log.of(Kind::End).empty()) << "a cut sends no end notice";

  // A cached effect started again only refreshes its start time (and starts from the beginning).
  frames(1);
  // By start time the cache now runs OKU3, OKU4, OKU5, A, OKU2. The restart moved OKU2 from the
  // oldest place to the newest, so B pushes out OKU3 instead.
  sm->playSE("OKU2");
  EXPECT_EQ(sm->cachedSECount(), 5u);
  EXPECT_DOUBLE_EQ(sm->findSE("OKU2")->soundChannel()->position(), 0);
  frames(1);
  sm->playSE("B");
  EXPECT_FALSE(sm->isCachedSE("OKU3")) << "now OKU3 is the least recently started";
  EXPECT_TRUE(sm->isCachedSE("OKU2"));
  EXPECT_TRUE(sounding("OKU2"));
}

TEST_F(MySoundManagerTest, EffectsStartedInTheSameMillisecondLeaveInRegistrationOrder) {
  for (const char* n : {"C", "A", "E", "B", "D"}) sm->playSE(n);  // one frame: one start time
  // All five share one start time, so registration order breaks the tie and A goes. F starts at
  // that same time too, which leaves B as the earliest registered for the next eviction.
  sm->playSE("F");
  EXPECT_FALSE(sm->isCachedSE("A")) << "A was registered first, though C was started first";
  EXPECT_TRUE(sm->isCachedSE("C"));
  sm->playSE("OKU1");
  EXPECT_FALSE(sm->isCachedSE("B"));
}

TEST_F(MySoundManagerTest, ALoweredLimitShrinksTheCacheOneEntryPerNewName) {
  for (const char* n : {"A", "B", "C", "D", "E"}) {
    sm->playSE(n);
    frames(1);
  }
  // Lowering the limit evicts nothing by itself. A new name then removes one entry and adds its
  // own, so the count stays at 5 although the limit is 2: F replaces A, and OKU1 replaces B.
  sm->cacheSEMax(2);
  sm->playSE("F");
  EXPECT_EQ(sm->cachedSECount(), 5u);
  EXPECT_FALSE(sm->isCachedSE("A"));
  sm->playSE("OKU1");
  EXPECT_EQ(sm->cachedSECount(), 5u);
  EXPECT_FALSE(sm->isCachedSE("B"));
}

TEST_F(MySoundManagerTest, TheCurrentMusicIsNotRestartedByAskingForItAgain) {
  sm->playFadeBGM("m1", 1000);
  // 30 frames are 1250 ms, enough for the 1000 ms fade-in to end before the music is asked for
  // again, first with a fade and then without.
  frames(30);
  sm->playFadeBGM("m1", 1000);
  sm->playBGM("m1");
  EXPECT_EQ(log.of(Kind::Play, "TONE_3S").size(), 1u);
  EXPECT_EQ(sm->getCurrentBGM(), "m1");
  EXPECT_FALSE(sm->findBGM("m1")->isFade()) << "the fade-in finished undisturbed";
}

TEST_F(MySoundManagerTest, AFadingOutMusicStaysCurrentUntilItStops) {
  sm->playBGM("m1");
  sm->stopFadeBGM(1000);
  frames(3);
  sm->playFadeBGM("m1", 1000);  // still current: nothing happens
  EXPECT_EQ(sm->getCurrentBGM(), "m1");
  EXPECT_EQ(sm->findBGM("m1")->isFade(), true);
  // The fade-out runs to its last step, and its completion clears the current name. Until then a
  // request for m1 is ignored, so it cannot rescue the music from fading away.
  ASSERT_TRUE(framesUntil([&] { return !sm->findBGM("m1")->isPlay(); }));
  EXPECT_EQ(sm->getCurrentBGM(), "");
  EXPECT_EQ(log.of(Kind::Play, "TONE_3S").size(), 1u);
}

TEST_F(MySoundManagerTest, AnotherMusicCutsAFadeOut) {
  sm->playBGM("m1");
  sm->stopFadeBGM(1000);
  frames(3);
  // The order inside playBGM matters: m1 is stopped first, which runs the fade's completion and
  // clears the name, and only then is m2 entered. The other way round the completion would wipe
  // out m2's name. The 48 frames after it outlast the old 1000 ms fade, so a late completion would
  // show.
  sm->playBGM("m2");
  EXPECT_FALSE(sm->findBGM("m1")->isPlay());
  EXPECT_EQ(sm->getCurrentBGM(), "m2") << "m1's completion cleared the name before m2 took it";
  frames(48);
  EXPECT_EQ(sm->getCurrentBGM(), "m2");
}

TEST_F(MySoundManagerTest, SuspendingAFadeOutLeavesNoMusic) {
  sm->playBGM("m1");
  sm->stopFadeBGM(1000);
  frames(3);
  app.chudanFlg = 1;
  // Suspending ends a fade-out for good: its completion clears the name, so rePlayBGM() finds no
  // current music to resume.
  sm->chudanBGM();
  EXPECT_EQ(sm->getCurrentBGM(), "");
  app.chudanFlg = 0;
  sm->rePlayBGM();
  EXPECT_FALSE(sm->findBGM("m1")->isPlay());
}

TEST_F(MySoundManagerTest, SuspendingAFadeInResumesAtItsPositionAndStep) {
  sm->playFadeBGM("m1", 1000);
  frames(10);
  MySound* m = sm->findBGM("m1");
  const int step = m->fadeStep();
  const double pos = m->soundChannel()->position();
  app.chudanFlg = 1;
  sm->chudanBGM();
  sm->chudanSEAll();
  EXPECT_EQ(sm->getCurrentBGM(), "m1");
  frames(24);  // frames while suspended step nothing
  EXPECT_FALSE(m->isPlay());
  app.chudanFlg = 0;
  sm->rePlayBGM();
  ASSERT_TRUE(m->isPlay());
  // The position is recorded in whole milliseconds, so the resumed channel starts at the truncated
  // value. The fade step is kept as it was, and the remaining steps lead up to m1's own volume of
  // 0.5.
  EXPECT_DOUBLE_EQ(m->soundChannel()->position(), std::trunc(pos));
  EXPECT_EQ(m->fadeStep(), step);
  ASSERT_TRUE(framesUntil([&] { return !m->isFade(); }));
  EXPECT_DOUBLE_EQ(m->soundChannel()->volume(), 0.5);
}

TEST_F(MySoundManagerTest, EffectsResumeAtTheirPositionsOutsideTheCache) {
  sm->playSE("A");
  sm->playSE("SHORT");
  frames(2);
  sm->playSE("B");
  frames(5);  // SHORT has ended by now; A and B sound
  const int posA = static_cast<int>(sm->findSE("A")->soundChannel()->position());
  app.chudanFlg = 1;
  sm->chudanSEAll();
  // Suspending empties the cache, and resuming does not fill it again: A and B sound on without
  // being entries. SHORT lasted 100 ms and had run out, so it is stopped, loses its data and does
  // not come back.
  EXPECT_EQ(sm->cachedSECount(), 0u);
  EXPECT_TRUE(sm->findSE("A")->isChudan());
  EXPECT_FALSE(sm->findSE("SHORT")->isChudan()) << "a finished effect is stopped, not suspended";
  EXPECT_FALSE(sm->findSE("SHORT")->hasData());
  app.chudanFlg = 0;
  sm->rePlaySEAll();
  EXPECT_TRUE(sounding("A"));
  EXPECT_TRUE(sounding("B"));
  EXPECT_FALSE(sounding("SHORT"));
  EXPECT_DOUBLE_EQ(sm->findSE("A")->soundChannel()->position(), posA);
  EXPECT_EQ(sm->cachedSECount(), 0u);
}

TEST_F(MySoundManagerTest, CommandsAreRefusedWhileSuspended) {
  sm->playBGM("m1");
  sm->playSE("A");
  app.chudanFlg = 1;
  // Each command runs with the flag set and must leave no trace. The checks after it cover
  // different entries: isFade() would show a stopFadeBGM that got through, isName() an envelope
  // made by setLoopFedeBGM, and isCachedSE("A") a stopped effect.
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"playBGM", [&] { sm->playBGM("m2"); }},
      {"playFadeBGM", [&] { sm->playFadeBGM("m2", 1000); }},
      {"stopBGM", [&] { sm->stopBGM(); }},
      {"stopFadeBGM", [&] { sm->stopFadeBGM(1000); }},
      {"playSE", [&] { sm->playSE("B"); }},
      {"stopSE", [&] { sm->stopSE("A"); }},
      {"stopSEAll", [&] { sm->stopSEAll(); }},
      {"volOffBGM", [&] { sm->volOffBGM(); }},
      {"volOffSE", [&] { sm->volOffSE(); }},
      {"no_play_del_all", [&] { sm->no_play_del_all(); }},
      {"setLoopFedeBGM", [&] { sm->setLoopFedeBGM("m1"); }},
  };
  for (const auto& [what, op] : refused) {
    log.clear();
    op();
    EXPECT_TRUE(log.entries().empty()) << what;
    EXPECT_EQ(sm->getCurrentBGM(), "m1") << what;
    EXPECT_TRUE(sm->isCachedSE("A")) << what;
    EXPECT_FALSE(sm->findBGM("m1")->isFade()) << what;
    EXPECT_FALSE(sm->findBGM("m1")->isName()) << what;
  }
  sm->mute();
  EXPECT_TRUE(sm->isMuted()) << "the mute is never refused";
}

TEST_F(MySoundManagerTest, TheSwitchHoldsAFadeAndGivesTheVolumeBackAtOnce) {
  sm->playFadeBGM("m1", 1000);
  ASSERT_TRUE(framesUntil([&] { return sm->findBGM("m1")->fadeStep() == 3; }));
  MySound* m = sm->findBGM("m1");
  sm->volOffBGM();
  EXPECT_DOUBLE_EQ(m->soundChannel()->volume(), 0);
  frames(24);
  EXPECT_EQ(m->fadeStep(), 3) << "no step while switched off";
  // At step 3 the fade stood at 0.15, yet switching on gives the full 0.5 first. The next step
  // then sets the fade's own value again, 4 * 0.05 = 0.2, so the volume drops before it goes on
  // rising.
  sm->volOnBGM();
  EXPECT_DOUBLE_EQ(m->soundChannel()->volume(), 0.5) << "its current volume at once";
  ASSERT_TRUE(framesUntil([&] { return m->fadeStep() == 4; }));
  EXPECT_NEAR(m->soundChannel()->volume(), 0.2, 1e-12) << "then the fade goes on from its step";
}

TEST_F(MySoundManagerTest, StartsWhileSwitchedOffAreSilentAndTakePartInTheCache) {
  sm->volOffSE();
  sm->volOffBGM();
  // The start itself is carried out, only silently. As no fade is set up, switching on later
  // brings m1 straight to 0.5 instead of letting it rise.
  sm->playFadeBGM("m1", 1000);
  sm->playSE("A");
  EXPECT_DOUBLE_EQ(sm->findBGM("m1")->soundChannel()->volume(), 0);
  EXPECT_FALSE(sm->findBGM("m1")->isFade()) << "no fade is set up while off";
  EXPECT_DOUBLE_EQ(sm->findSE("A")->soundChannel()->volume(), 0);
  EXPECT_TRUE(sm->isCachedSE("A"));
  sm->volOnBGM();
  sm->volOnSE();
  EXPECT_DOUBLE_EQ(sm->findBGM("m1")->soundChannel()->volume(), 0.5);
  EXPECT_DOUBLE_EQ(sm->findSE("A")->soundChannel()->volume(), 1);
}

TEST_F(MySoundManagerTest, UnmutingEitherMuteUnmutesEverySound) {
  sm->playBGM("m1");
  sm->playSE("A");
  sm->mute();
  sm->mute(true);
  EXPECT_DOUBLE_EQ(sm->findBGM("m1")->soundChannel()->volume(), 0);
  EXPECT_DOUBLE_EQ(sm->findSE("A")->soundChannel()->volume(), 0);
  // The two mutes have separate flags, but lifting one gives the channels their volumes back
  // whatever the other says. isMuted() being true therefore does not prove that the sounds are
  // silent.
  sm->unMute(true);
  EXPECT_DOUBLE_EQ(sm->findBGM("m1")->soundChannel()->volume(), 0.5);
  EXPECT_DOUBLE_EQ(sm->findSE("A")->soundChannel()->volume(), 1);
  EXPECT_TRUE(sm->isMuted()) << "the plain mute is still in force";
  EXPECT_FALSE(sm->isMutedFromSystem());
}

TEST_F(MySoundManagerTest, AFinishedMusicStaysCurrent) {
  sm->playBGM("once");
  // "once" has 90 ms to play from its start at 10 ms, so it is over within these 5 frames. Running
  // out does not clear the current name, and neither do stopFadeBGM() nor clearBGMAll(). The name
  // blocks a new start until stopBGM() clears it.
  frames(5);
  MySound* m = sm->findBGM("once");
  ASSERT_FALSE(m->isPlay());
  sm->stopFadeBGM(1000);  // no channel: stops at once, the name stays
  EXPECT_EQ(sm->getCurrentBGM(), "once");
  sm->playBGM("once");
  EXPECT_FALSE(m->isPlay()) << "asking for the current name does nothing";
  sm->clearBGMAll();
  EXPECT_EQ(sm->getCurrentBGM(), "once");
  sm->stopBGM();
  sm->playBGM("once");
  EXPECT_TRUE(m->isPlay());
}

TEST_F(MySoundManagerTest, ASceneChangeReleasesWhatIsNotPlaying) {
  sm->playSE("SHORT");
  sm->playSE("A");
  sm->playBGM("once");
  frames(4);  // SHORT and "once" have finished, holding their data
  ASSERT_TRUE(sm->findSE("SHORT")->hasData());
  // Finished sounds keep their data until something releases it, which is what this call does for
  // effects and music alike. SHORT also leaves the cache, while A, still sounding, keeps its data
  // and its place.
  sm->no_play_del_all();
  EXPECT_FALSE(sm->findSE("SHORT")->hasData());
  EXPECT_FALSE(sm->isCachedSE("SHORT"));
  EXPECT_FALSE(sm->findBGM("once")->hasData());
  EXPECT_TRUE(sounding("A"));
  EXPECT_TRUE(sm->isCachedSE("A"));
}

TEST_F(MySoundManagerTest, RegistrationKeepsTheFirstAndCapsTheVolume) {
  // A second registration of a name is ignored, so A stays on TONE_1S, and an empty name is not
  // entered at all. A volume above 2.5 is cut to 2.5. Unknown names give a volume of 0 and start
  // nothing.
  sm->addSE("A", "BLIP", 0, 1, 0.3);
  sm->addSE("", "BLIP", 0, 1, 1);
  sm->addSE("LOUD", "BLIP", 0, 1, 9);
  sm->addBGM("A", "BLIP", 0, 1, 0.2);  // the registries are apart
  EXPECT_EQ(sm->findSE("A")->soundClass(), "TONE_1S");
  EXPECT_EQ(sm->findSE(""), nullptr);
  EXPECT_DOUBLE_EQ(sm->getSeDefaultVolPer("LOUD"), 2.5);
  EXPECT_DOUBLE_EQ(sm->getBgmDefaultVolPer("A"), 0.2);
  EXPECT_DOUBLE_EQ(sm->getSeCurrentVolPer("nobody"), 0);
  sm->playSE("nobody");  // ignored
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(MySoundManagerTest, ALoopingFadeEnvelopeRisesAndFallsEachPass) {
  sm->setLoopFedeBGM("m1", 1000);
  MySound* m = sm->findBGM("m1");
  ASSERT_EQ(m->soundLen(), 29);  // (3000 - 10) / 100
  // There is one point per 100 ms slot, from 0 to 29. A fade of 1000 ms takes 10 slots, so the
  // curve reaches 0.5 at slot 10, holds it up to slot 29 - 10 = 19 and is back at 0 at slot 29.
  const auto& env = m->envelope();
  EXPECT_DOUBLE_EQ(env[0], 0);
  EXPECT_DOUBLE_EQ(env[10], 0.5);
  EXPECT_DOUBLE_EQ(env[19], 0.5);
  EXPECT_DOUBLE_EQ(env[29], 0);
  sm->playBGM("m1");
  // position() of the sound counts slots, while position() of its channel is in milliseconds. The
  // envelope already contains m1's volume of 0.5, so that volume is not multiplied in a second
  // time.
  ASSERT_TRUE(framesUntil([&] { return m->position() == 10; }));
  EXPECT_DOUBLE_EQ(m->soundChannel()->volume(), 0.5 * 1) << "the envelope times the master volume";
}

}  // namespace
