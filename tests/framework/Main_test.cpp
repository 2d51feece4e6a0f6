/*
 * Checks that the first application object is the instance for as long as it lives, that the link
 * settings carry the prefix, and that the frame counts follow from fps.
 */
#include "framework/Main.h"

#include <gtest/gtest.h>

namespace {

TEST(Main, TheFirstApplicationObjectStaysTheInstance) {
  // Holds only while no other Main is alive, so each test keeps its own in a local scope.
  EXPECT_EQ(Main::getInstance(), nullptr);
  {
    Main first;
    EXPECT_EQ(Main::getInstance(), &first);
    {
      Main second;
      EXPECT_EQ(Main::getInstance(), &first);
    }
    EXPECT_EQ(Main::getInstance(), &first) << "the second one leaving must not unregister the first";
  }
  EXPECT_EQ(Main::getInstance(), nullptr);
}

TEST(Main, LinkSettingsDeriveFromThePrefix) {
  Main app;
  EXPECT_EQ(app.appPrefix, "kumipa2");
  EXPECT_EQ(app.scheme, "qm-kumipa2");
  EXPECT_EQ(app.push_app_id, "qm-kumipa2");
  EXPECT_TRUE(app.domain.empty()) << "no host unless one is configured";
}

// The fractions are cut, not rounded: 30 gives 15, then 7 for 7.5 and 3 for 3.75.
TEST(Main, FrameCountsAreCutTowardZero) {
  struct Case {
    int fps, f2, f3, f4, h, hh, hhh;
  };
  const Case cases[] = {
      {24, 48, 72, 96, 12, 6, 3},
      {30, 60, 90, 120, 15, 7, 3},
      {60, 120, 180, 240, 30, 15, 7},
  };
  for (const auto& c : cases) {
    Main app;
    EXPECT_EQ(app.fps_h, 0) << "nothing before the start-up computes them";
    app.fps = c.fps;
    app.computeFrameCounts();
    EXPECT_EQ(app.fps_2, c.f2) << c.fps;
    EXPECT_EQ(app.fps_3, c.f3) << c.fps;
    EXPECT_EQ(app.fps_4, c.f4) << c.fps;
    EXPECT_EQ(app.fps_h, c.h) << c.fps;
    EXPECT_EQ(app.fps_h_h, c.hh) << c.fps;
    EXPECT_EQ(app.fps_h_h_h, c.hhh) << c.fps;
  }
}

}  // namespace
