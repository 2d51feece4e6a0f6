// The hint offer and the hint pop-up on the headless stage with their own art, the real tap
// registry, the sound service and an advert coordinator whose rewarded video the test makes ready
// or not: the offer's message states with the play button's lightness and what a play tap gives,
// the cool-down and its end, the frames on which the buttons act, and the grey part of a hint.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PuzzlePopWorld.h"
#include "adverts/AdManager.h"
#include "support/PopupReference.h"
#include "framework/Tutility.h"
#include "puzzle/DogaGoPop.h"
#include "puzzle/DogaPop.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"
#include "runtime/render/FrameShot.h"

namespace {

// A coordinator with or without a rewarded video in stock.
class StockAds : public AdManager {
 public:
  bool ready = false;
  bool isReadyRewardedAd() override { return ready; }
};

class HintPopsTest : public PuzzlePopWorld {
 protected:
  HintPopsTest() {
    auto owned = std::make_unique<StockAds>();
    ads = owned.get();
    main->adManager = std::move(owned);
  }
  ~HintPopsTest() override {
    if (offer) offer->_remove();
    if (hint) hint->_remove();
  }

  void openOffer(int hintShown, int stuck) {
    if (!offer) {
      offer = std::make_shared<DogaPop>();
      place(offer);
    }
    offer->_open(hintShown, stuck);
  }
  void rest() { ASSERT_TRUE(harness.stepUntil([&] { return offer->currentFrame() == DogaPop::kRestFrame; }, 60)); }
  std::string message() const { return offer->child<rt::MovieClip>("s3")->child<rt::TextField>("setumei_txt")->text(); }
  // The play button's lightness as drawn: 0.7 of each channel when dimmed, 1 when normal.
  double playShade() const { return offer->child<rt::MovieClip>("s5")->child<rt::DisplayObject>("_btn")->colorTransform().redMultiplier; }
  // What a tap on play gives: "play", the effect it sounds, or "" for nothing at all.
  std::string tapPlay() {
    sounds.clear();
    offer->play_flg = 0;
    tap("pop.s5._btn");
    if (offer->play_flg == 1) return played("SE_BUTTON") == 1 && playedAny() == 1 ? "play" : "play with a wrong sound";
    if (played("SE_OSENAI") == 1 && playedAny() == 1) return "SE_OSENAI";
    return playedAny() == 0 ? "" : "another sound";
  }

  StockAds* ads = nullptr;
  std::shared_ptr<DogaPop> offer;
  std::shared_ptr<DogaGoPop> hint;
};

constexpr double kDimmed = 0.7;
constexpr double kNormal = 1;

TEST_F(HintPopsTest, TheOfferSaysWhetherAHintCanBeHad) {
  struct Case {
    const char* intent;
    int hintShown, stuck;
    bool ready;
    std::string text;
    double shade;
    const char* play;
  };
  const Case cases[] = {
      {"stuck, even with a video ready", 0, 1, true, DogaPop::kStuckText, kDimmed, "SE_OSENAI"},
      {"stuck with the ghost showing", 1, 1, true, DogaPop::kStuckText, kDimmed, "SE_OSENAI"},
      {"the ghost still showing, a video ready", 1, 0, true, DogaPop::kHintShownText, kDimmed, "SE_OSENAI"},
      {"a video ready", 0, 0, true, DogaPop::kReadyText, kNormal, "play"},
      {"no video in stock", 0, 0, false, DogaPop::kNoVideoText, kDimmed, "SE_OSENAI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    ads->ready = c.ready;
    openOffer(c.hintShown, c.stuck);
    rest();
    EXPECT_EQ(message(), c.text);
    EXPECT_NEAR(playShade(), c.shade, 1e-9);
    EXPECT_EQ(tapPlay(), c.play);
    EXPECT_EQ(offer->_is_stat(), 1) << "the offer stays open";
    offer->_close_btn();
    harness.step(8);
  }
}

TEST_F(HintPopsTest, ACoolDownDimsThePlayButtonUntilItEnds) {
  struct Case {
    const char* intent;
    int hintShown, stuck;
    bool ready;
    std::string after;
    const char* play;
  };
  const Case cases[] = {
      {"a stage stuck at opening offers the video once the cool-down is over", 0, 1, true, DogaPop::kReadyText, "play"},
      {"the ghost still showing", 1, 0, true, DogaPop::kHintShownText, "SE_OSENAI"},
      {"no video in stock", 0, 0, false, DogaPop::kNoVideoText, "SE_OSENAI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    ads->ready = true;
    openOffer(c.hintShown, c.stuck);
    rest();
    offer->_loop("04:59");
    EXPECT_EQ(message(), std::string(DogaPop::kCoolDownText) + "04:59");
    EXPECT_NEAR(playShade(), kDimmed, 1e-9);
    offer->_loop("04:58");
    EXPECT_EQ(message(), std::string(DogaPop::kCoolDownText) + "04:58");
    EXPECT_EQ(tapPlay(), "SE_OSENAI") << "even when the state before it was ready";

    ads->ready = c.ready;
    offer->_loop();
    EXPECT_EQ(message(), c.after);
    EXPECT_EQ(tapPlay(), c.play);
    offer->_loop();
    EXPECT_EQ(message(), c.after) << "no text after the cool-down changes nothing more";
    offer->_close_btn();
    harness.step(8);
  }
}

TEST_F(HintPopsTest, AVideoThatBecomesReadyWhileTheOfferIsOpenChangesNothing) {
  ads->ready = false;
  openOffer(0, 0);
  rest();
  ads->ready = true;
  offer->_loop();
  harness.step(10);
  EXPECT_EQ(message(), DogaPop::kNoVideoText);
  EXPECT_EQ(tapPlay(), "SE_OSENAI");
}

TEST_F(HintPopsTest, TheOffersButtonsActFromTheFrameTheyShowOn) {
  ads->ready = true;
  for (const char* button : {"s5", "s6"}) {
    const bool play = std::string(button) == "s5";
    for (int offset : {0, 1}) {
      SCOPED_TRACE(std::string(button) + " offset " + std::to_string(offset));
      openOffer(0, 0);
      harness.step(offset);
      sounds.clear();
      // A tap is a press in one frame and the release in the next; the callback comes in the frame
      // after. So a tap acts when its press met the shown button: two frames before the callback.
      int pressedOn = 0;
      for (int i = 0; i < 30 && pressedOn == 0; ++i) {
        tap(std::string("pop.") + button + "._btn");
        if (offer->play_flg == 1 || offer->_is_stat() == 0) {
          pressedOn = play ? offer->currentFrame() - 2 : DogaPop::kClosingFrame;
          break;
        }
        EXPECT_EQ(playedAny(), 0u) << "frame " << offer->currentFrame();
        EXPECT_LT(offer->currentFrame() - 2, 29) << "a press on a shown button acts";
      }
      ASSERT_NE(pressedOn, 0);
      EXPECT_EQ(played("SE_BUTTON"), 1u);
      if (play) {
        EXPECT_GE(pressedOn, 29);
        EXPECT_LE(pressedOn, 30);
        // The scene takes the flag and makes the offer deaf while the video plays.
        offer->play_flg = 0;
        Tutility::toEnabled(*offer, false);
        EXPECT_EQ(tapPlay(), "");
        Tutility::toEnabled(*offer, true);  // "failed" or "canceled": usable again
        EXPECT_EQ(tapPlay(), "play");
        offer->play_flg = 0;
        offer->_close_btn();
      }
      // The closing run and beyond: nothing acts.
      sounds.clear();
      for (int i = 0; i < 5; ++i) {
        tap("pop.s5._btn");
        tap("pop.s6._btn");
      }
      EXPECT_EQ(playedAny(), 0u);
      EXPECT_EQ(offer->play_flg, 0);
      EXPECT_EQ(offer->currentFrame(), DogaPop::kLastFrame);
      EXPECT_FALSE(offer->visible());
      EXPECT_EQ(offer->x(), 0);
    }
  }
}

TEST_F(HintPopsTest, TheOffersBackdropKeepsTheSceneFromThePointer) {
  openOffer(0, 0);
  tap("beneath");
  rest();
  tap("beneath");
  EXPECT_EQ(beneathTaps, 0);
  offer->_close_btn();
  harness.step(8);
  tap("beneath");
  EXPECT_EQ(beneathTaps, 1);
}

TEST_F(HintPopsTest, TheHintShowsTheGreyPictureOfThePartToPlace) {
  hint = std::make_shared<DogaGoPop>();
  place(hint);
  auto* holder = hint->child<rt::MovieClip>("_dialog")->child<rt::DisplayObjectContainer>("hint_mc");
  auto shown = [&]() -> std::shared_ptr<rt::BitmapData> {
    if (holder->numChildren() != 1) return nullptr;
    return dynamic_cast<rt::Bitmap*>(holder->getChildAt(0))->bitmapData();
  };
  EXPECT_EQ(shown(), main->bitmapDataMaster->getGrayParts(1, 1, 1)) << "a placeholder until the first hint";
  struct Case {
    int world, stage, place, part;
  };
  const Case cases[] = {
      {1, 2, 3, 3},  // its own picture
      {1, 1, 8, 7},  // part 8 of 1_1 shows part 7's picture
      {2, 1, 5, 5},
  };
  for (const Case& c : cases) {
    hint->_open(c.world, c.stage, c.place);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown(), main->bitmapDataMaster->getGrayParts(c.world, c.stage, c.part)) << c.place;
    auto* bitmap = holder->getChildAt(0);
    EXPECT_DOUBLE_EQ(bitmap->x(), -shown()->width() / 2.0) << "centred";
    EXPECT_DOUBLE_EQ(bitmap->y(), -shown()->height() / 2.0);
  }
  hint->_open(1, 1, 40);
  EXPECT_EQ(holder->numChildren(), 0) << "a part without a picture leaves the holder empty";
  hint->_remove();
  hint.reset();
}

TEST_F(HintPopsTest, TheHintClosesAtTheFirstTap) {
  hint = std::make_shared<DogaGoPop>();
  place(hint);
  hint->_open(1, 1, 2);
  EXPECT_EQ(hint->_is_stat(), 1);
  tap("beneath");
  EXPECT_EQ(beneathTaps, 0) << "its backdrop takes the pointer";
  EXPECT_EQ(hint->currentFrame(), 1) << "it rests on frame 1";
  sounds.clear();
  tap("pop.s5._btn");
  EXPECT_EQ(played("SE_BUTTON"), 1u);
  EXPECT_EQ(hint->_is_stat(), 0);
  EXPECT_GE(hint->currentFrame(), 2);
  tap("pop.s5._btn");
  hint->_next_btn();
  EXPECT_EQ(playedAny(), 1u) << "a second tap during the closing run does nothing";
  harness.step(6);
  EXPECT_EQ(hint->currentFrame(), DogaGoPop::kLastFrame);
  EXPECT_FALSE(hint->visible());
  tap("beneath");
  EXPECT_EQ(beneathTaps, 1);

  hint->_open(1, 1, 3);
  EXPECT_TRUE(hint->visible());
  EXPECT_TRUE(hint->getChildByName("s5")->visible());
  tap("pop.s5._btn");
  EXPECT_EQ(hint->_is_stat(), 0) << "open again, closed again";
}

TEST_F(HintPopsTest, TheHintPopUpsAtRest) {
  ads->ready = true;
  openOffer(0, 0);
  rest();
  harness.step(20);  // the little film shows its ghost
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "hint_offer_ready"));
  offer->_loop("04:59");
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "hint_offer_cooldown"));
  offer->_close_btn();
  harness.step(8);
  ads->ready = false;
  openOffer(0, 1);
  rest();
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "hint_offer_stuck"));
  offer->_close_btn();
  harness.step(8);

  hint = std::make_shared<DogaGoPop>();
  place(hint);
  hint->_open(1, 2, 4);
  harness.step(12);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), "hint_part"));
}

}  // namespace
