// The stage: scale modes and the visible area, the frame rate, and the document root that is on
// the stage while its constructor runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestStage.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Sprite.h"

using namespace rt;

namespace {

// ShowAll uses the smaller of the two screen-to-design ratios, so all 640x1120 units stay on
// screen and the other axis shows surplus, split evenly. For 1536x2048 the ratios are 2.4 and
// about 1.829. The smaller gives 1536 / 1.829 = 840 units of width, 200 too many, so the visible
// area starts at x -100.
TEST(Stage, ShowAllFitsTheDesignAreaWholeAndCentredAndShowsWhatLiesBeyond) {
  TestStage t;
  Stage& s = t.stage();
  struct Row {
    int w, h;
    Rectangle visible;
  };
  const std::vector<Row> rows = {
      {640, 1120, {0, 0, 640, 1120}},
      {1536, 2048, {-100, 0, 840, 1120}},  // 3:4: wider
      {900, 1950, {0, -133.33333333333334, 640, 1386.6666666666667}},  // 9:19.5: taller
  };
  for (const auto& r : rows) {
    s.setScreenSize(r.w, r.h);
    EXPECT_EQ(s.stageWidth(), 640);
    EXPECT_EQ(s.stageHeight(), 1120);
    const Rectangle v = s.visibleArea();
    EXPECT_NEAR(v.x, r.visible.x, 1e-6) << r.w << "x" << r.h;
    EXPECT_NEAR(v.y, r.visible.y, 1e-6) << r.w << "x" << r.h;
    EXPECT_NEAR(v.width, r.visible.width, 1e-6) << r.w << "x" << r.h;
    EXPECT_NEAR(v.height, r.visible.height, 1e-6) << r.w << "x" << r.h;
    // The middle of the screen must land on the middle of the design area for each row, which
    // fails if the surplus is put on one side only.
    const Point centre = s.screenToStage({r.w / 2.0, r.h / 2.0});
    EXPECT_NEAR(centre.x, 320, 1e-6);
    EXPECT_NEAR(centre.y, 560, 1e-6);
  }
  // Without scaling the stage takes the screen's size, and a screen point maps to the same stage
  // point.
  s.setScaleMode(ScaleMode::NoScale);
  s.setScreenSize(1080, 1920);
  EXPECT_EQ(s.stageWidth(), 1080);
  EXPECT_EQ(s.stageHeight(), 1920);
  EXPECT_EQ(s.screenToStage({10, 20}), (Point{10, 20}));
  EXPECT_EQ(s.color(), 0x000000u);
}

// Stage and loop share one rate: a value set on either side is read back from the other, and 0 is
// kept as it is.
TEST(Stage, TheFrameRateIsTheLoops) {
  TestStage t;
  t.stage().setFrameRate(30);
  EXPECT_EQ(Runtime::get().loop().frameRate(), 30);
  Runtime::get().loop().setFrameRate(0);
  EXPECT_EQ(t.stage().frameRate(), 0);
}

// A root that does in its constructor what the application object does.
struct Root : Sprite {
  // The stage is used right here, so it must be reachable before the constructor body starts. The
  // listeners hold log by reference, so the caller's vector must still exist whenever one of them
  // fires.
  explicit Root(std::vector<std::string>& log) {
    log.push_back(std::string("stage in constructor: ") + (stage() ? "yes" : "no"));
    stage()->addEventListener(events::ACTIVATE, [&log](Event&) { log.push_back("activate heard"); });
    addEventListener(events::ADDED_TO_STAGE, [&log](Event&) { log.push_back("root addedToStage"); });
    auto dialog = std::make_shared<Sprite>();
    dialog->addEventListener(events::ADDED_TO_STAGE, [&log](Event&) { log.push_back("dialog addedToStage"); });
    // The root already counts as on the stage, so adding the dialog raises its addedToStage at
    // once, ahead of the root's own.
    addChild(dialog);
  }
};

TEST(Stage, TheDocumentRootIsOnTheStageWhileItsConstructorRuns) {
  TestStage t;
  std::vector<std::string> log;
  auto root = t.start<Root>(log);
  EXPECT_EQ(log, (std::vector<std::string>{"stage in constructor: yes", "dialog addedToStage", "root addedToStage"}));
  EXPECT_EQ(t.stage().documentRoot(), root.get());
  EXPECT_EQ(t.stage().getChildAt(0), root.get());
  EXPECT_EQ(root->parent(), &t.stage());
  EXPECT_EQ(root->root(), root.get());
  // The listener added inside the constructor must still be registered on the stage once the root
  // is finished.
  Event activate(std::string(events::ACTIVATE));
  t.stage().dispatchEvent(activate);
  EXPECT_EQ(log.back(), "activate heard");
}

struct Failing : Sprite {
  Failing() { throw std::runtime_error("no"); }
};

// A throwing constructor must undo both the half-made root's place on the stage and the state that
// lets a sprite see the stage while it is being built.
TEST(Stage, ARootWhoseConstructorThrowsLeavesTheStageAsItWas) {
  TestStage t;
  EXPECT_THROW(t.start<Failing>(), std::runtime_error);
  EXPECT_EQ(t.stage().numChildren(), 0);
  Sprite later;  // an object made afterwards is not taken for a root
  EXPECT_EQ(later.stage(), nullptr);
}

}  // namespace
