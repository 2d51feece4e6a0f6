// The completion pop-up on the headless stage with its own art, the real tap registry, the sound
// service, an advert coordinator whose store-review answer the test sets and, for the camera, the
// share service over a share-sheet stand-in. The pop-up is stepped as the puzzle scene steps it,
// once per frame from its frame handler, and every frame of its run gets taps on its three
// buttons: only once the buttons have come to rest do they act.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PuzzlePopWorld.h"
#include "framework/LifecycleFixture.h"
#include "adverts/AdManager.h"
#include "framework/MainShori.h"
#include "support/PopupReference.h"
#include "puzzle/AnimStar.h"
#include "puzzle/BaseStar.h"
#include "puzzle/ClearMC.h"
#include "puzzle/ClearPop.h"
#include "runtime/core/Event.h"
#include "runtime/display/TextField.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/render/FrameShot.h"
#include "services/MyShare.h"

namespace {

// Only the store-review answer is replaced here; the rest of AdManager runs as it is, so the
// advert tests still ask it for isShownRectan, rectanWidth and rectanCenter.
class ReviewAds : public AdManager {
 public:
  bool sinsa = false;
  bool isSinsaMode() const override { return sinsa; }
};

// The native side of the share sheet: it records the texts it was asked to share.
struct Sheet : rt::ExtensionStandIn {
  // Static because the extension registry creates the Sheet through a factory and the test never
  // holds the instance. The texts therefore outlive each game, and a test that reads them has to
  // clear them first.
  static inline std::vector<std::string> texts;
  // Set on each call and null until the first one. The test uses it to queue the status that
  // reports the sheet as closed, so it may be dereferenced only after a share has been recorded.
  static inline rt::ExtensionContext* context = nullptr;
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext& ctx) override {
    context = &ctx;
    if (name == "share") texts.push_back(args[0].toText());
    return {};
  }
};

class ClearPopTest : public PuzzlePopWorld {
 protected:
  // The raw pointer is taken before the coordinator is moved into main, which owns it from then
  // on. The frame handler is registered once for the whole fixture, before a pop-up exists; step()
  // returns at once until open() has been called. Entry n of kagi_su is the saved count for key
  // kind n, so a pop-up that awards nothing shows 3, 1 and 1.
  ClearPopTest() {
    auto owned = std::make_unique<ReviewAds>();
    ads = owned.get();
    main->adManager = std::move(owned);
    root->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { step(); });
    auto kagi = rt::Array::make();
    for (int n : {0, 3, 1, 1}) kagi->push(n);
    store->data->set("kagi_su", rt::Value(kagi));
  }
  // A test that removes the pop-up itself has to reset pop as well, otherwise _remove would be
  // called here a second time.
  ~ClearPopTest() override {
    if (pop) pop->_remove();
  }

  // Builds the pop-up unopened, as the scene does when the last part is accepted; the frame
  // handler steps it once it is opened.
  void build(int clear, int kind) {
    // A test may build several pop-ups in a row. The previous one gets its _remove while it is
    // still on the stage, and only then leaves the display list.
    if (pop) {
      pop->_remove();
      root->removeChild(pop.get());
    }
    // Has to be false before the new pop-up is placed, since the handler would otherwise call
    // _loop on a pop-up that has not been opened.
    opened = false;
    onLast = launchedOn = movedOn = 0;
    heard.clear();
    // Sounds already in the log belong to an earlier pop-up; starting at the present size keeps
    // them out of heard.
    seen = sounds.entries().size();
    pop = std::make_shared<ClearPop>(clear, kind);
    place(pop);
  }
  // The order matters: the pop-up steps first, then onLast is raised, and only then are the key
  // and the sounds read. What happens in the first frame on the last frame is thus stamped 1, and
  // 0 is left for everything before it.
  void step() {
    if (!opened) return;
    pop->_loop();
    if (pop->currentFrame() == ClearPop::kLastFrame) ++onLast;
    // launchedOn keeps the first frame on which the key is no longer idle, and launchX its place
    // at that moment. movedOn keeps the first later frame with a different x. Both stay as set
    // until the next build, because 0 means not yet.
    if (AnimStar* key = flyingKey()) {
      if (launchedOn == 0 && key->_is_stat() != 0) {
        launchedOn = onLast;
        launchX = key->x();
      }
      if (launchedOn != 0 && movedOn == 0 && key->x() != launchX) movedOn = onLast;
    }
    // Only entries added since the previous frame are read, so each played sound is stamped once,
    // with the onLast value of the frame that brought it. Entries of other kinds are skipped.
    for (std::size_t i = seen; i < sounds.entries().size(); ++i) {
      if (sounds.entries()[i].kind == rt::SoundLog::Kind::Play) heard.push_back({sounds.entries()[i].symbol, onLast});
    }
    // Assigned from the log's size instead of being counted up, so that it follows when a test
    // shortens the log with sounds.clear().
    seen = sounds.entries().size();
  }
  // _open does its work before the flag lets the handler in, so the first _loop comes with the
  // next frame and the state right after opening can be checked without a step.
  void open(int world = 1, int stage = 1) {
    pop->_open(world, stage);
    opened = true;
  }
  // Reads the text on display, not the save, because the two differ between the opening of a first
  // clear and the key's arrival.
  std::string count(int kind) const {
    return pop->child<rt::MovieClip>("hukidasiMC")->child<rt::TextField>("key_su_" + std::to_string(kind))->text();
  }
  AnimStar* flyingKey() const { return pop->child<rt::MovieClip>("hukidasiMC")->child<AnimStar>("_key_mc"); }
  rt::MovieClip* clip(const char* name) const { return pop->child<rt::MovieClip>(name); }
  // The frames on the last frame at which the effect was heard (0: before the pop-up rested).
  std::vector<int> heardAt(const std::string& effect) const {
    // One entry per playing, so the size of the result tells how often the effect was heard and
    // its values tell when.
    std::vector<int> at;
    for (const auto& [symbol, n] : heard) {
      if (symbol == effect) at.push_back(n);
    }
    return at;
  }
  // Taps the three buttons, one after the other (each tap takes two frames).
  void tapAll() {
    // One call moves the run on by six frames, and a button may come to rest in the middle of it.
    // Callers have to allow for a later tap of the same call acting.
    tap("pop.closeBtn._anim._btn");
    tap("pop.retryBtn._anim._btn");
    tap("pop.kamera_btn._anim._btn");
  }

  // Not owned: main->adManager holds the object, and this pointer only serves to switch the answer
  // and to read the advert's state.
  ReviewAds* ads = nullptr;
  std::shared_ptr<ClearPop> pop;
  bool opened = false;
  // The pop-up stays on its last frame, so this count goes on rising and serves as the clock for
  // everything that is timed after the opening run.
  int onLast = 0;
  int launchedOn = 0, movedOn = 0;
  double launchX = 0;
  std::size_t seen = 0;
  std::vector<std::pair<std::string, int>> heard;
};

TEST_F(ClearPopTest, UnopenedItDrawsNothingAndTakesNoPointer) {
  build(1, 1);
  harness.step(5);
  // The harness has run five frames, yet the pop-up still stands on frame 2: without _open it does
  // not advance.
  EXPECT_EQ(pop->currentFrame(), 2);
  EXPECT_EQ(pop->_is_stat(), 0);
  tap("beneath");
  EXPECT_EQ(beneathTaps, 1);
  auto frame = rt::FrameShot::capture(harness.stage());
  EXPECT_EQ(frame->getPixel32(320, 400), 0xFFBFE9FFu) << "only the ground shows";
  open();
  harness.step(6);
  // The count stays at the 1 from the tap before opening; a 2 would mean that the pointer had
  // passed through the open pop-up.
  tap("beneath");
  EXPECT_EQ(beneathTaps, 1) << "open, its backdrop takes the pointer";
}

// Follows a first clear from the opening to the resting buttons. The save already holds the new
// key, so the balloon opens with one less than the saved 3 and changes to 3 when the key arrives.
TEST_F(ClearPopTest, AFirstClearAwardsTheKeyAndOnlyThenOffersTheButtons) {
  build(1, 1);
  open(1, 1);
  EXPECT_EQ(count(1), "2") << "the balloon first shows the count before the award";
  EXPECT_EQ(count(2), "1");
  EXPECT_EQ(count(3), "1");
  EXPECT_EQ(pop->child<rt::MovieClip>("no_mc")->child<rt::TextField>("no_txt")->text(), "No.01");
  EXPECT_EQ(pop->child<rt::MovieClip>("no_mc")->child<rt::TextField>("name_txt")->text(), "すなバケツ");

  // Every frame until the buttons rest, taps on all three buttons: none acts before then.
  auto* key = flyingKey();
  // Being visible is not enough, since a button appears and then plays its run. It counts as
  // resting only on the last frame of its own clip.
  auto resting = [&](const char* button) { return clip(button)->visible() && clip(button)->currentFrame() == clip(button)->totalFrames(); };
  while (!resting("closeBtn")) {
    // Ends the loop with a failure instead of hanging when the close button never comes.
    ASSERT_LT(onLast, 200);
    tapAll();
    // close_flg tells which button acted: 1 for close, 2 for retry. The sweep moves several frames
    // on, so a button can come to rest and take a tap within it; the check then is that this
    // button had finished its run.
    if (pop->close_flg != 0) {
      EXPECT_TRUE(resting(pop->close_flg == 1 ? "closeBtn" : "retryBtn")) << "acted only at rest";
      break;
    }
    EXPECT_TRUE(Sheet::texts.empty());
    EXPECT_EQ(pop->_is_stat(), 1);
  }
  if (pop->close_flg != 0) {
    // A button came to rest during the taps and acted: that is fine, but this run is done.
    EXPECT_EQ(heardAt("SE_BUTTON").size(), 1u);
    return;
  }
  EXPECT_TRUE(heardAt("SE_BUTTON").empty()) << "ignored without a sound";
  EXPECT_EQ(heardAt("SE_CLEAR"), std::vector<int>{0});
  EXPECT_EQ(heardAt("SE_KOTON").size(), 1u);
  // SE_0_0 comes on the 47th frame on the last frame, the same value as for a repeat clear. The
  // award does not shift it, and the key is launched one frame later, on the 48th.
  EXPECT_EQ(heardAt("SE_0_0"), std::vector<int>{47}) << "the stage sound, three seconds after frame 20";
  EXPECT_EQ(heardAt("SE_OKU").size(), 1u) << "the badge lands once";
  EXPECT_EQ(launchedOn, 48);
  // 48 is the launch, 24 the frames it stands still, and 1 the first step that changes its x,
  // which makes 73.
  EXPECT_EQ(movedOn, 48 + 24 + 1) << "the launched key stands still for a second";
  ASSERT_EQ(heardAt("SE_COIN").size(), 1u);
  EXPECT_EQ(count(1), "3") << "the new count came with the key";
  EXPECT_FALSE(key->visible());
  EXPECT_TRUE(clip("get_sho")->visible());
  EXPECT_EQ(onLast - heardAt("SE_COIN")[0], 24) << "the buttons a second after the key arrived";

  // At rest the close button acts.
  sounds.clear();
  tap("pop.closeBtn._anim._btn");
  EXPECT_EQ(pop->close_flg, 1);
  EXPECT_EQ(pop->_is_stat(), 0);
  EXPECT_EQ(played("SE_BUTTON"), 1u);
  // Set back by hand so that a second action would show as a new value. The pop-up's state stays
  // 0, and that is what makes the buttons ignore the next taps.
  pop->close_flg = 0;
  tapAll();
  EXPECT_EQ(pop->close_flg, 0) << "after close or retry no button acts again";
  EXPECT_EQ(played("SE_BUTTON"), 1u);
}

// Taps one button at a time through the whole run and stops at the first tap that acts. Each tap
// before it must leave no button sound, and the one that acts must find the button at the end of
// its run and the key already delivered.
TEST_F(ClearPopTest, EachButtonActsOnlyOnceItRests) {
  struct Case {
    const char* path;
    const char* clip;
    int result;  // close_flg; 0 for the camera, which shares
  };
  const Case cases[] = {
      {"pop.closeBtn._anim._btn", "closeBtn", 1},
      {"pop.retryBtn._anim._btn", "retryBtn", 2},
      {"pop.kamera_btn._anim._btn", "kamera_btn", 0},
  };
  for (const Case& c : cases) {
    // A tap takes two frames, so two sweeps, one frame apart, land a tap on every frame of the run.
    for (int offset : {0, 1}) {
      SCOPED_TRACE(std::string(c.clip) + " offset " + std::to_string(offset));
      build(1, 1);
      open(1, 1);
      // The only difference between the two sweeps. With offset 0 the taps begin on one parity of
      // frames, with offset 1 on the other.
      harness.step(offset);
      sounds.clear();
      // The camera leaves close_flg at 0, so its action is recognised by this log line. The log
      // keeps the lines of earlier sweeps, hence the comparison with the count at the start.
      const std::size_t shares = harness.traceLog().count("共有サービスがありません");
      bool acted = false;
      for (int i = 0; i < 200 && !acted; ++i) {
        // Read before the tap, because the tap itself runs two frames and the button may reach its
        // last frame during them. Either reading is accepted below.
        const bool restedBefore = clip(c.clip)->visible() && clip(c.clip)->currentFrame() == clip(c.clip)->totalFrames();
        tap(c.path);
        acted = c.result ? pop->close_flg != 0 : harness.traceLog().count("共有サービスがありません") > shares;
        if (!acted) {
          EXPECT_EQ(played("SE_BUTTON"), 0u) << "on the last frame " << onLast << " times";
          continue;
        }
        // The button had finished its run within the tap's two frames.
        EXPECT_TRUE(restedBefore || clip(c.clip)->currentFrame() == clip(c.clip)->totalFrames());
        // 48 + 24 + 1 is 73, the frame of the key's first movement, so a button that acted any
        // earlier would have come before the award was finished.
        EXPECT_GT(onLast, 48 + 24 + 1) << "not before the key has flown";
        EXPECT_EQ(heardAt("SE_COIN").size(), 1u);
      }
      ASSERT_TRUE(acted);
      EXPECT_EQ(pop->close_flg, c.result);
      EXPECT_EQ(played("SE_BUTTON"), 1u);
      EXPECT_EQ(pop->_is_stat(), c.result ? 0 : 1) << "close and retry close it; the camera leaves it open";
    }
  }
}

// Start and end are the same point, so the way left is zero. The star must still go from state 1
// to 2 in a single step and stay on finite coordinates.
TEST(BaseStar, AKeyLaunchedWhereItEndsArrivesAtOnce) {
  rt::Harness harness;
  BaseStar key("none");
  key._init({100, 50});
  key._start({100, 50});
  EXPECT_TRUE(key.visible());
  EXPECT_EQ(key._is_stat(), 1);
  key._loop();
  EXPECT_EQ(key._is_stat(), 2);
  EXPECT_EQ(key.x(), 100);
  EXPECT_EQ(key.y(), 50);
  // _owari puts the star back to idle: state 0, hidden and parked at x 3000. A _loop in state 0
  // must leave it there.
  key._owari();
  EXPECT_EQ(key._is_stat(), 0);
  EXPECT_FALSE(key.visible());
  EXPECT_EQ(key.x(), 3000);
  key._loop();
  EXPECT_EQ(key.x(), 3000) << "an idle key does not move";
}

// The end point is the balloon's icon of the awarded kind, here _key_2. Key and icon are both
// children of hukidasiMC, so their coordinates can be compared directly.
TEST_F(ClearPopTest, TheKeyFliesFromTheBadgeIntoTheBalloonIcon) {
  build(1, 2);
  open(1, 1);
  auto* key = flyingKey();
  auto* icon = pop->child<rt::MovieClip>("hukidasiMC")->child<rt::MovieClip>("_key_2");
  ASSERT_TRUE(harness.stepUntil([&] { return key->_is_stat() == 1; }, 300));
  const double x0 = key->x(), y0 = key->y();
  const double ex = icon->x(), ey = icon->y();
  harness.step(24);  // the second it stands still
  EXPECT_EQ(key->x(), x0);
  std::vector<double> remaining;
  // Records the distance left after each step for as long as the key is in state 1. The bound of
  // 100 catches a flight that never ends.
  while (key->_is_stat() == 1) {
    harness.step();
    remaining.push_back(std::hypot(key->x() - ex, key->y() - ey));
    ASSERT_LT(remaining.size(), 100u);
  }
  const double dist = std::hypot(x0 - ex, y0 - ey);
  ASSERT_GE(remaining.size(), 2u);
  // From 200 units away, for example, the first step leaves 170 and the second 144.5. The flight
  // ends with the step that leaves less than one unit, which for 200 is the 33rd, since 200 x
  // 0.85^33 is about 0.94.
  EXPECT_NEAR(remaining[0], dist * 0.85, 1e-6) << "each step covers 15 % of the way left";
  EXPECT_NEAR(remaining[1], dist * 0.85 * 0.85, 1e-6);
  EXPECT_LT(dist * std::pow(0.85, remaining.size()), 1);
  // The save says 1 for kind 2 and the award adds nothing to it; the balloon only catches up with
  // the saved value.
  EXPECT_EQ(count(2), "1") << "the save already held the new key";
}

// With clear 0 nothing is awarded: the count is not lowered at the opening, the key stays hidden,
// and the buttons do not wait for a flight.
TEST_F(ClearPopTest, ARepeatClearShowsTheCountsAsTheyAre) {
  build(0, 1);
  open(1, 1);
  EXPECT_EQ(count(1), "3");
  EXPECT_FALSE(flyingKey()->visible());
  ASSERT_TRUE(harness.stepUntil([&] { return clip("closeBtn")->visible(); }, 300));
  EXPECT_EQ(onLast, 24) << "the buttons on the 24th frame on the last frame";
  // 24 + 60 makes 84 frames on the last frame. That is beyond 47, where the stage sound comes, and
  // beyond 73, where a first clear's key would have started to move, so the empty lists below mean
  // something.
  harness.step(60);
  EXPECT_EQ(heardAt("SE_0_0"), std::vector<int>{47}) << "72 frames after frame 20";
  EXPECT_FALSE(clip("get_sho")->visible()) << "no badge";
  EXPECT_TRUE(heardAt("SE_COIN").empty());
  EXPECT_TRUE(heardAt("SE_OKU").empty());
  EXPECT_EQ(count(1), "3");
  tap("pop.retryBtn._anim._btn");
  EXPECT_EQ(pop->close_flg, 2);
}

// Kind 5 has no count in the balloon. The error is logged once by the constructor, before opening.
// The pop-up then behaves as if nothing was won: no count is lowered, no key flies, and the
// buttons still come, so the player is not stuck.
TEST_F(ClearPopTest, ABrokenKeyKindAwardsNothingAndSaysSo) {
  build(1, 5);
  EXPECT_EQ(harness.traceLog().count("[ClearPop] <ERROR>"), 1u);
  open(1, 1);
  EXPECT_EQ(count(1), "3");
  EXPECT_EQ(count(2), "1");
  EXPECT_EQ(count(3), "1");
  ASSERT_TRUE(harness.stepUntil([&] { return clip("closeBtn")->visible(); }, 300));
  EXPECT_EQ(flyingKey()->_is_stat(), 0);
  EXPECT_TRUE(heardAt("SE_COIN").empty());
  EXPECT_EQ(count(1), "3");
}

TEST_F(ClearPopTest, TheRectangleAdvertLiesOnItsSlotUnlessInStoreReview) {
  struct Case {
    const char* intent;
    bool sinsa;
    int noad;
    bool dummy, shown;
  };
  const Case cases[] = {
      {"adverts may show", false, 0, false, true},
      {"store review: the placeholder art, no advert asked for", true, 0, true, false},
      {"no-ads mode: the facade refuses it, only the art behind the slot", false, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    // Both switches are set before the pop-up is built, and each case starts with a fresh pop-up,
    // so that no case sees the advert state of the one before.
    ads->sinsa = c.sinsa;
    store->data->set("noad", c.noad);
    build(0, 1);
    open(1, 1);
    auto* dummy = pop->child<rt::MovieClip>("ad_ura")->getChildByName("ad_dummy");
    EXPECT_EQ(dummy->visible(), c.dummy);
    // The two checks lie on either side of the frame that asks for the advert: seven steps after
    // opening it is not up, after nine it is, where it may show at all.
    harness.step(7);
    EXPECT_FALSE(ads->isShownRectan()) << "not before frame 10";
    harness.step(2);
    EXPECT_EQ(ads->isShownRectan(), c.shown);
    if (c.shown) {
      EXPECT_DOUBLE_EQ(ads->rectanWidth(), 300);
      // The centre follows from the slot's corner at (40, 646) and an advert of 300 by 250: half
      // of each side is added, giving (190, 771).
      EXPECT_DOUBLE_EQ(ads->rectanCenter().x, 40 + 150);
      EXPECT_DOUBLE_EQ(ads->rectanCenter().y, 646 + 125);
    }
    ASSERT_TRUE(harness.stepUntil([&] { return clip("retryBtn")->currentFrame() == clip("retryBtn")->totalFrames(); }, 300));
    tap("pop.retryBtn._anim._btn");
    EXPECT_EQ(pop->close_flg, 2);
    EXPECT_FALSE(ads->isShownRectan()) << "retry withdraws it";
  }
}

// The whole game, for the share service and its pause: a repeat clear's pop-up opened over the
// running app and stepped from its frame handler.
struct SharingGame {
  // The pop-up is opened before its frame handler is added, so _loop never runs on an unopened
  // one. The handler captures this, which is why the object must stay where it was built.
  SharingGame() {
    game.toSelect();
    pop = std::make_shared<ClearPop>(0, 1);
    pop->setName("pop");
    game.app->addChild(pop);
    pop->_open(1, 2);
    game.app->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { pop->_loop(); }, 0, pop.get());
    camera = pop->child<rt::MovieClip>("kamera_btn");
  }
  // The pop-up is removed while the app still exists. After this body the members are destroyed in
  // reverse order, with the game before the folder that is declared ahead of it.
  ~SharingGame() {
    pop->_remove();
    game.app->removeChild(pop.get());
  }
  void tapCamera() {
    game.harness.tapOn("pop.kamera_btn._anim._btn");
    game.harness.advanceMs(2);
  }
  bool cameraRests() const { return camera->visible() && camera->currentFrame() == camera->totalFrames(); }

  spine::AppFolder folder;
  life::Game game;
  std::shared_ptr<ClearPop> pop;
  rt::MovieClip* camera = nullptr;
};

// Runs the share twice, since a second round works only if closing the sheet has really given the
// app back. The inner block ends the game before the extension is taken out of the registry.
TEST(ClearPopShare, TheCameraSharesAndThePopUpStaysOpen) {
  Sheet::texts.clear();
  Sheet::context = nullptr;
  // Registered before the game is built, so that the share service finds the extension when it
  // looks for it.
  rt::ExtensionRegistry::add(std::string(MyShare::EXTENSION_ID), [](std::string_view) { return std::make_unique<Sheet>(); },
                             "<extension><versionNumber>2.0.0</versionNumber></extension>");
  {
    SharingGame run;
    ASSERT_TRUE(run.game.harness.stepUntil([&] { return run.camera->visible(); }, 300));
    // The camera is visible here but still in its run, so this tap must leave the sheet's list of
    // texts empty.
    run.tapCamera();
    EXPECT_TRUE(Sheet::texts.empty()) << "not during its appearance run";
    ASSERT_TRUE(run.game.harness.stepUntil([&] { return run.cameraRests(); }, 30));

    for (int round = 1; round <= 2; ++round) {
      run.tapCamera();
      ASSERT_EQ(Sheet::texts.size(), static_cast<std::size_t>(round));
      EXPECT_EQ(Sheet::texts.back(), "クミパ.ラグーン\nパラソルを完成させました\r#クミパ.ラグーン\nアプリ→");
      EXPECT_EQ(run.game.frameRate(), 0) << "the app is paused while the sheet is open";
      EXPECT_EQ(run.game.main().chudanFlg, 1);
      // Plays the part of the native side reporting that the sheet was closed. The frame rate is 0
      // at this moment, so the time is advanced in milliseconds and the status, not a frame,
      // brings the app back to 24.
      Sheet::context->queueStatus(std::string(MyShare::CLOSED), "");
      run.game.harness.advanceMs(1);
      EXPECT_EQ(run.game.frameRate(), 24);
      EXPECT_EQ(run.game.main().chudanFlg, 0);
      EXPECT_EQ(run.pop->_is_stat(), 1) << "the pop-up stays open";
      EXPECT_TRUE(run.camera->visible());
    }
    EXPECT_EQ(run.pop->close_flg, 0);
  }
  rt::ExtensionRegistry::remove(MyShare::EXTENSION_ID);
}

// No extension is registered here, so the tap ends in a single log line. The app must not be
// paused, because no closing status would ever arrive to resume it.
TEST(ClearPopShare, OnTheDesktopWithoutASheetOnlyTheLogLineComes) {
  SharingGame run;
  ASSERT_TRUE(run.game.harness.stepUntil([&] { return run.cameraRests(); }, 300));
  const std::size_t before = run.game.harness.traceLog().count("[MyShare] この端末はサポートされていません。");
  run.tapCamera();
  EXPECT_EQ(run.game.harness.traceLog().count("[MyShare] この端末はサポートされていません。"), before + 1);
  EXPECT_EQ(run.game.frameRate(), 24);
  EXPECT_EQ(run.pop->_is_stat(), 1);
}

TEST_F(ClearPopTest, TheSharedPictureIsThePanelWithoutTheCamera) {
  build(0, 1);
  open(1, 2);
  ASSERT_TRUE(harness.stepUntil([&] { return clip("kamera_btn")->currentFrame() == 16; }, 300));
  // Taken before the picture and with no step between the two, so both show the same frame and can
  // be compared pixel by pixel.
  auto screen = rt::FrameShot::capture(harness.stage());
  auto picture = pop->sharePicture();
  ASSERT_EQ(picture->width(), 640);
  ASSERT_EQ(picture->height(), 530);
  EXPECT_EQ(picture->getPixel32(4, 4), 0xFFFFFFFFu) << "white where the panel is not; the backdrop stays out";
  EXPECT_NE(screen->getPixel32(4, 4), 0xFFFFFFFFu);
  const auto* camera = clip("kamera_btn");
  // The picture shares its origin with the screen, so the camera's own position can be looked up
  // in both. A different colour there means that the camera was left out.
  EXPECT_NE(picture->getPixel32(static_cast<int>(camera->x()), static_cast<int>(camera->y())),
            screen->getPixel32(static_cast<int>(camera->x()), static_cast<int>(camera->y())))
      << "the camera is not in the picture";
  EXPECT_EQ(picture->getPixel32(320, 60), screen->getPixel32(320, 60)) << "the name plate is";
  // Leaving the camera out of the picture must not leave it hidden on the stage.
  EXPECT_TRUE(camera->visible());
  EXPECT_TRUE(popuptest::matchesReference(*picture, "clear_pop_shared_picture"));
}

// The finished object sits in the panel from the opening but stands still until the panel reaches
// frame 40. Stopping has to reach the clips inside it as well, hence the look at _anim1.
TEST_F(ClearPopTest, TheFinishedObjectPlaysInThePanelAndStopsForTheWipe) {
  build(0, 1);
  open(1, 1);
  auto* holder = clip("kanseiMC")->child<rt::DisplayObjectContainer>("_anim");
  ASSERT_EQ(holder->numChildren(), 1);
  auto* object = dynamic_cast<rt::MovieClip*>(holder->getChildAt(0));
  ASSERT_NE(object, nullptr);
  EXPECT_DOUBLE_EQ(object->x(), 0);
  EXPECT_DOUBLE_EQ(object->y(), 305);
  EXPECT_FALSE(object->getChildByName("_haikei")->visible());
  EXPECT_FALSE(object->isPlaying());
  EXPECT_EQ(clip("kanseiMC")->currentFrame(), 2);
  EXPECT_EQ(clip("kanseiMC")->child<rt::DisplayObjectContainer>("_haikei")->numChildren(), 1);
  ASSERT_TRUE(harness.stepUntil([&] { return object->isPlaying(); }, 300));
  EXPECT_EQ(clip("kanseiMC")->currentFrame(), 40);
  auto* inner = object->child<rt::MovieClip>("_anim1");
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->isPlaying());
  pop->all_visible();
  EXPECT_FALSE(pop->visible());
  EXPECT_FALSE(inner->isPlaying()) << "what is inside the object stops";
  pop->_remove();
  EXPECT_EQ(holder->numChildren(), 0);
  // The test has already called _remove. Clearing the flag keeps the frame handler off the null
  // pointer, and resetting pop keeps the destructor from removing it again.
  opened = false;
  pop.reset();
}

// Stage 6-9 has no finished object, so the holder stays empty. The run must still reach its
// resting buttons and take a tap.
TEST_F(ClearPopTest, AStageWithoutAFinishedObjectStillCompletes) {
  build(0, 1);
  open(6, 9);
  EXPECT_EQ(clip("kanseiMC")->child<rt::DisplayObjectContainer>("_anim")->numChildren(), 0);
  ASSERT_TRUE(harness.stepUntil([&] { return clip("closeBtn")->currentFrame() == clip("closeBtn")->totalFrames(); }, 300));
  tap("pop.closeBtn._anim._btn");
  EXPECT_EQ(pop->close_flg, 1);
}

TEST_F(ClearPopTest, TheCompletionPopUpInPictures) {
  auto effect = std::make_shared<ClearMC>();
  effect->setX(320);
  effect->setY(430);
  root->addChild(effect);
  ASSERT_TRUE(harness.stepUntil([&] { return effect->currentFrame() == ClearMC::kLastFrame; }, 40));
  harness.step(3);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "clear_effect_burst"));

  build(1, 1);
  open(1, 1);
  // State 1 also covers the second of standing still, so the bound on x is needed to catch the key
  // on its way.
  ASSERT_TRUE(harness.stepUntil([&] { return flyingKey()->_is_stat() == 1 && flyingKey()->x() < 400; }, 400));
  harness.step(4);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "clear_pop_key_flying"));
  ASSERT_TRUE(harness.stepUntil([&] { return clip("closeBtn")->currentFrame() == clip("closeBtn")->totalFrames(); }, 300));
  root->removeChild(effect.get());
  harness.step(2);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "clear_pop_rest"));

  // Store review: the placeholder art in the advert's slot.
  ads->sinsa = true;
  build(0, 2);
  open(2, 3);
  ASSERT_TRUE(harness.stepUntil([&] { return clip("closeBtn")->currentFrame() == clip("closeBtn")->totalFrames(); }, 300));
  harness.step(20);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "clear_pop_review"));
}

// Steps the effect alone, without the fixture, and therefore loads the two art libraries itself.
// The bursts must stay hidden and stopped until kBurstFrame.
TEST(ClearMC, TheBurstsWaitForFrameThirtyAndPassTheCrackOnce) {
  rt::Harness harness;
  EXPECT_TRUE(rt::ArtLibrary::get().load(std::string(KP_SOURCE_DIR) + "/assets/shared/library.json"));
  EXPECT_TRUE(rt::ArtLibrary::get().load(std::string(KP_SOURCE_DIR) + "/assets/puzzle-popups/library.json"));
  auto root = harness.start<rt::Sprite>();
  auto effect = std::make_shared<ClearMC>();
  root->addChild(effect);
  EXPECT_EQ(effect->totalFrames(), 31);
  EXPECT_FALSE(effect->mouseEnabled());
  auto* k1 = effect->child<rt::MovieClip>("k1");
  auto* k2 = effect->child<rt::MovieClip>("k2");
  ASSERT_NE(k1, nullptr);
  ASSERT_NE(k2, nullptr);
  int crack = 0;
  // 31 + 72 + 10 makes 113 steps, far more than the effect's own 31 frames, so a burst that
  // started over would be noticed.
  for (int step = 0; step < 31 + 72 + 10; ++step) {
    harness.step();
    const int f = effect->currentFrame();
    if (f < ClearMC::kBurstFrame) {
      EXPECT_FALSE(k1->visible()) << f;
      EXPECT_FALSE(k2->visible()) << f;
      EXPECT_FALSE(k1->isPlaying()) << f;
    }
    if (f == ClearMC::kBurstFrame) {
      // Sent to frame 11 by the effect's script, each has already moved on in the same frame.
      EXPECT_TRUE(k1->visible());
      EXPECT_TRUE(k1->isPlaying());
      EXPECT_EQ(k1->currentFrame(), 12);
      EXPECT_EQ(k2->currentFrame(), 12);
    }
    // Counts the steps on which k1 stands on frame 13. A second pass, or a halt on that frame,
    // would bring the count above 1.
    if (k1->currentFrame() == 13) ++crack;
  }
  EXPECT_EQ(effect->currentFrame(), ClearMC::kLastFrame);
  EXPECT_EQ(crack, 1) << "k1 passes its frame 13 once";
}

}  // namespace
