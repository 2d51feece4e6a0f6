// The tile wipe run by hand, one _loop() per frame as its owner runs it, on the real bitmap cache:
// the delay order, the lengths of both runs, the cover clip's frames, the dim overlay, and runs
// that the owner starts out of order.
#include "framework/FadePop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "PopupWorld.h"
#include "framework/FadeMc.h"
#include "runtime/core/Trace.h"

namespace {

// The run tests call _init() with 0 for a fall-in or 1 for a drop-away, then _open(), then _loop()
// once per frame until _is_stat() leaves 1. A tile with delay d starts moving in frame d + 2 and,
// in a full run, makes fifteen moves, so it rests in frame d + 16. With delays of 1 to 40, a full
// run ends in frame 56. The order of runs matters as well, because a drop-away replays the steps
// that the last fall-in recorded.
class FadePopTest : public PopupWorld {
 protected:
  FadePopTest() {
    wipe = std::make_shared<FadePop>();
    wipe->setX(-120);
    wipe->setY(-100);
    root->addChild(wipe);
  }
  ~FadePopTest() override {
    // The test of a released wipe resets the pointer itself, so without this check its teardown
    // would call _remove() through null.
    if (wipe) wipe->_remove();
  }

  // The tiles in number order (the wipe's children that are tiles).
  std::vector<FadeMc*> tiles() const {
    std::vector<FadeMc*> out;
    for (const auto& c : wipe->children()) {
      if (auto* t = dynamic_cast<FadeMc*>(c.get())) out.push_back(t);
    }
    return out;
  }
  int resting() const {
    int n = 0;
    for (auto* t : tiles()) n += t->_is_stat() == 0 ? 1 : 0;
    return n;
  }
  rt::MovieClip& cover() const { return *wipe->child<rt::MovieClip>("yokoku_pop"); }
  // Gives null when nothing lies at the path or when it is not a movie clip, so the fall-in test
  // asserts it before use.
  rt::MovieClip* mozi() const { return dynamic_cast<rt::MovieClip*>(cover().findByPath("_anim.mozi_anim")); }
  // Runs the wipe until its run ends (or limit calls); answers the calls made.
  int runToEnd(int limit = 200) {
    int calls = 0;
    // The limit turns a run that never ends into a wrong count, 200 by default, instead of a test
    // that hangs. A wipe that is not running gives 0.
    while (wipe->_is_stat() == 1 && calls < limit) {
      wipe->_loop();
      ++calls;
    }
    return calls;
  }
  // Eight columns of 110 and ten rows of 132 cover 880 x 1320. The offsets include the one pixel
  // by which a tile picture overlaps its neighbours: tile 27, row 3 and column 3, rests at (330 -
  // 121, 396 - 1) = (209, 395).
  static rt::Point restOf(int n) { return {110.0 * (n % 8) - 121, 132.0 * (n / 8) - 1}; }

  std::shared_ptr<FadePop> wipe;
};

TEST_F(FadePopTest, TilesStartFromTheBottomInMirrorPairs) {
  struct Case {
    int tile, delay;
  };
  // Each row takes four delays. The bottom row runs from the edges inward (72 has 1, 75 has 4),
  // the row above it from the centre outward (67 has 5, 64 has 8). The nine rows below the top one
  // use up 36 delays, so tile 3 gets 37 and tile 0 gets 40.
  const Case cases[] = {{72, 1}, {79, 1}, {73, 2}, {75, 4}, {76, 4}, {67, 5}, {68, 5}, {64, 8}, {0, 40}, {7, 40}, {3, 37}};
  for (const auto& c : cases) EXPECT_EQ(FadePop::delayOf(c.tile), c.delay) << c.tile;
  std::map<int, std::vector<int>> byDelay;
  for (int n = 0; n < 80; ++n) byDelay[FadePop::delayOf(n)].push_back(n);
  // Forty different delays with 1 as the lowest and 40 as the highest leave no gap, so some pair
  // starts in every frame of the sequence.
  ASSERT_EQ(byDelay.size(), 40u);
  for (const auto& [delay, ns] : byDelay) {
    ASSERT_EQ(ns.size(), 2u) << delay;
    EXPECT_EQ(ns[0] / 8, ns[1] / 8) << "a pair shares its row";
    EXPECT_EQ(ns[0] % 8 + ns[1] % 8, 7) << "mirrored about the centre";
  }
  EXPECT_EQ(byDelay.begin()->first, 1);
  EXPECT_EQ(byDelay.rbegin()->first, 40);
}

TEST_F(FadePopTest, AFallInTakesFiftySixFramesAndPlaysTheCoverOutAtSixtyFour) {
  wipe->_init(0);
  EXPECT_FALSE(wipe->visible());
  EXPECT_EQ(cover().currentFrame(), 6);
  EXPECT_FALSE(cover().isPlaying());
  ASSERT_NE(mozi(), nullptr);
  EXPECT_TRUE(mozi()->visible());
  EXPECT_TRUE(mozi()->isPlaying());

  wipe->_open();
  EXPECT_EQ(wipe->_is_stat(), 1);
  EXPECT_TRUE(wipe->visible());
  EXPECT_EQ(wipe->x(), 0);
  ASSERT_EQ(tiles().size(), 80u);
  EXPECT_EQ(wipe->getChildIndex(&cover()), wipe->numChildren() - 1) << "the cover lies over the tiles";
  for (auto* t : tiles()) {
    EXPECT_FALSE(t->mouseEnabled());
    EXPECT_FALSE(t->mouseChildren());
  }
  EXPECT_EQ(tiles()[5]->y(), restOf(5).y - 1320) << "tiles start one buffer height above their places";
  EXPECT_EQ(tiles()[5]->alpha(), 0);

  for (int call = 1; call <= 47; ++call) wipe->_loop();
  // After 47 calls the delays 1 to 31 are done, two tiles each, which makes 62. The next call
  // brings the pair with delay 32 to rest, and the 64 resting tiles set the cover going.
  EXPECT_EQ(resting(), 62);
  EXPECT_EQ(cover().currentFrame(), 6);
  wipe->_loop();  // the 48th
  EXPECT_EQ(resting(), 64);
  EXPECT_EQ(cover().currentFrame(), 8);
  EXPECT_TRUE(cover().isPlaying());

  for (int call = 49; call <= 55; ++call) wipe->_loop();
  EXPECT_EQ(wipe->_is_stat(), 1);
  wipe->_loop();  // the 56th
  EXPECT_EQ(wipe->_is_stat(), 0);
  EXPECT_FALSE(wipe->visible());
  EXPECT_EQ(wipe->x(), 3000);
  EXPECT_EQ(cover().currentFrame(), 1);
  EXPECT_FALSE(cover().visible());
  EXPECT_FALSE(mozi()->isPlaying());
  const auto all = tiles();
  for (int n = 0; n < 80; ++n) {
    EXPECT_EQ(all[static_cast<std::size_t>(n)]->x(), restOf(n).x) << n;
    EXPECT_EQ(all[static_cast<std::size_t>(n)]->y(), restOf(n).y) << n;
    EXPECT_EQ(all[static_cast<std::size_t>(n)]->alpha(), 1) << n;
  }
}

TEST_F(FadePopTest, ADropAwayReplaysTheFallInAndLeavesEveryTileHiddenBelow) {
  wipe->_init(0);
  wipe->_open();
  // The full fall-in has to come first: its recorded steps are what the drop-away plays back, last
  // one first.
  ASSERT_EQ(runToEnd(), 56);

  wipe->_init(1);
  EXPECT_FALSE(wipe->visible());
  EXPECT_EQ(cover().currentFrame(), 2);
  EXPECT_TRUE(cover().isPlaying());
  EXPECT_TRUE(cover().visible());
  EXPECT_FALSE(mozi()->visible());
  EXPECT_EQ(mozi()->currentFrame(), 1);
  wipe->_open();

  // Tile 72 (delay 1) moves in frames 3 to 17: the smallest step first.
  FadeMc& first = *tiles()[72];
  for (int call = 1; call <= 3; ++call) wipe->_loop();
  // A fall-in slows down towards its end, so its last step, replayed first here, is more than 0
  // but less than one pixel.
  EXPECT_GT(first.y(), restOf(72).y);
  EXPECT_LT(first.y(), restOf(72).y + 1);
  for (int call = 4; call <= 16; ++call) wipe->_loop();
  EXPECT_EQ(first._is_stat(), 1);
  wipe->_loop();  // the 17th: its 15th move
  EXPECT_EQ(first._is_stat(), 0);

  // The last pair, delay 40, moves in frames 42 to 56, so 39 calls remain after the 17 made above.
  EXPECT_EQ(17 + runToEnd(), 56);
  EXPECT_TRUE(wipe->visible()) << "the wipe stays shown, its tiles hidden";
  const auto all = tiles();
  for (int n = 0; n < 80; ++n) {
    EXPECT_FALSE(all[static_cast<std::size_t>(n)]->visible()) << n;
    EXPECT_EQ(all[static_cast<std::size_t>(n)]->y(), restOf(n).y + 1320) << n;
  }
  // The mode outlives the run: it is still 1 when the last tile has come to rest, and _end() sets
  // it back to 0.
  EXPECT_EQ(wipe->_is_mode(), 1);
  wipe->_end();
  EXPECT_EQ(wipe->_is_mode(), 0);
  EXPECT_EQ(wipe->_is_stat(), 0);
}

TEST_F(FadePopTest, TheDimOverlayFadesOutAndHidesInFiveFrames) {
  wipe->_init(1);
  wipe->_open(1);
  // The overlay is the bitmap of the second snapshot, above the tiles and below the cover.
  const int coverIndex = wipe->getChildIndex(&cover());
  auto* overlay = dynamic_cast<rt::Bitmap*>(wipe->getChildAt(coverIndex - 1));
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->bitmapData(), main->bitmapDataMaster->fade_sorce2());
  EXPECT_EQ(overlay->x(), -120);
  EXPECT_EQ(overlay->alpha(), 1);
  EXPECT_TRUE(overlay->visible());
  for (int call = 1; call <= 4; ++call) {
    wipe->_loop();
    // 0.2 has no exact binary form, so the repeated subtraction is compared with a tolerance.
    EXPECT_NEAR(overlay->alpha(), 1 - 0.2 * call, 1e-12) << call;
    EXPECT_TRUE(overlay->visible()) << call;
  }
  wipe->_loop();
  EXPECT_FALSE(overlay->visible()) << "the fifth step leaves about 5.6e-17, which counts as gone";
  // Alpha is back at 1 once the overlay is hidden, so visible(), not alpha(), tells whether it is
  // gone.
  EXPECT_EQ(overlay->alpha(), 1);
  wipe->_loop();
  EXPECT_FALSE(overlay->visible());
}

TEST_F(FadePopTest, ADropAwayWithoutAFallInRestsEachTileOnItsSecondMove) {
  // A fresh wipe has no recorded steps to replay. Tile 72 therefore stands still in its first
  // move, frame 3, and covers the whole 1320 in its second, frame 4.
  wipe->_init(1);
  wipe->_open();
  FadeMc& first = *tiles()[72];
  for (int call = 1; call <= 3; ++call) wipe->_loop();
  EXPECT_EQ(first.y(), restOf(72).y) << "no step recorded: the first move is 0";
  EXPECT_EQ(first._is_stat(), 1);
  wipe->_loop();
  EXPECT_EQ(first._is_stat(), 0);
  EXPECT_EQ(first.y(), restOf(72).y + 1320);
  EXPECT_FALSE(first.visible());
  EXPECT_EQ(4 + runToEnd(), 43) << "the last tiles (delay 40) move in frames 42 and 43";
}

TEST_F(FadePopTest, ASecondFallInRecordsItsOwnStepsWithinTheList) {
  for (int run = 1; run <= 2; ++run) {
    wipe->_init(0);
    wipe->_open();
    ASSERT_EQ(runToEnd(), 56) << run;
  }
  const auto all = tiles();
  for (int n = 0; n < 80; ++n) EXPECT_EQ(all[static_cast<std::size_t>(n)]->y(), restOf(n).y) << n;
  // The drop-away replays the last fall-in: the full drop, in the usual time.
  wipe->_init(1);
  wipe->_open();
  // The steps of both fall-ins together would add up to 2640, so a drop of 1320 shows that one
  // run's steps were replayed.
  EXPECT_EQ(runToEnd(), 56);
  for (int n = 0; n < 80; ++n) EXPECT_EQ(all[static_cast<std::size_t>(n)]->y(), restOf(n).y + 1320) << n;
}

TEST_F(FadePopTest, TilesShowTheSnapshotOverThePartOfTheSceneTheyCameFrom) {
  // The buffer is painted before the wipe starts, so that the tile pictures checked below have
  // these two colours to show.
  auto& buffer = *main->bitmapDataMaster->fade_sorce();
  buffer.fillRect({0, 0, 880, 1320}, 0xFFF6E3B4);
  buffer.fillRect({330, 396, 110, 132}, 0xFFFF7A6B);  // the cell of tile 27 (row 3, column 3)
  wipe->_init(0);
  wipe->_open();
  FadeMc& tile = *tiles()[27];
  auto* bmp = dynamic_cast<rt::Bitmap*>(tile.getChildAt(0));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->bitmapData(), main->bitmapDataMaster->getFadeBmp(27)) << "the cache's own tile picture";
  EXPECT_TRUE(bmp->smoothing());
  // Pixel (1, 1) is the first one of the tile's own cell. Pixel (0, 0) belongs to the cell
  // diagonally above it and so has the background colour.
  EXPECT_EQ(bmp->bitmapData()->getPixel32(1, 1), 0xFFFF7A6Bu);
  EXPECT_EQ(bmp->bitmapData()->getPixel32(0, 0), 0xFFF6E3B4u) << "one pixel of overlap";
  // During the run the wipe stands at (0, -100): at rest, tile 27's pixel (1, 1) lies over scene
  // point (210, 296), which the buffer, drawn with the scene shifted by (120, 100), holds at (330, 396).
  runToEnd();
  EXPECT_EQ(wipe->y(), -100);
  EXPECT_EQ(tile.x() + 1 + 0, 210);
  EXPECT_EQ(tile.y() + 1 + wipe->y(), 296);
}

TEST_F(FadePopTest, AReleasedWipeCannotRunAgain) {
  wipe->_init(0);
  wipe->_open();
  runToEnd();
  wipe->_remove();
  EXPECT_TRUE(tiles().empty());
  rt::TraceCapture trace;
  wipe->_init(0);
  wipe->_open();
  EXPECT_EQ(wipe->_is_stat(), 0);
  EXPECT_TRUE(trace.contains("[FadePop] <WARNING> _open()"));
  // This call has no expectation of its own: it checks that a released wipe tolerates a frame call
  // after the refused _open().
  wipe->_loop();
  wipe.reset();
}

}  // namespace
