/*
 * Checks how a web view is placed and what it reports. Rectangles come in 640 x 1120 design units;
 * the first test feeds hand-made Metrics to the static convertViewPort and compares device pixels.
 * The other tests go through a whole package, which makes its view in its constructor. A
 * ScriptedWebViews, and any profile, must therefore be in place before the package is built;
 * without one the desktop test gets the real desktop view.
 */
#include "adverts/NativeWebViewPackage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/platform/DeviceInfo.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/ScriptedWebView.h"
#include "runtime/webview/DesktopWebView.h"

namespace {

using Metrics = NativeWebViewPackage::Metrics;

// A window size of 0 means the same as the resolution. Only the tall Android case passes its own,
// a window 40 pixels shorter than the screen.
Metrics phone(double X, double Y, double dw, double dh, double dpi, bool android = false, double W0 = 0,
              double H0 = 0) {
  Metrics m;
  m.resolutionX = X;
  m.resolutionY = Y;
  m.windowWidth = W0 > 0 ? W0 : X;
  m.windowHeight = H0 > 0 ? H0 : Y;
  m.displayWidth = dw;
  m.displayHeight = dh;
  m.dpi = dpi;
  m.android = android;
  return m;
}

// The stage's show-all transform for a window of w x h pixels.
Metrics desktopWindow(rt::Harness& h, int w, int hPx) {
  // This resizes the harness's stage, and the matrix must be read after it, or it would describe
  // the window before.
  h.stage().setScreenSize(w, hPx);
  Metrics m = phone(w, hPx, 640, 1120, 96);
  m.stageToScreen = h.stage().screenMatrix();
  return m;
}

void expectRect(const rt::Rectangle& a, const rt::Rectangle& b, const std::string& intent) {
  EXPECT_NEAR(a.x, b.x, 1e-6) << intent;
  EXPECT_NEAR(a.y, b.y, 1e-6) << intent;
  EXPECT_NEAR(a.width, b.width, 1e-6) << intent;
  EXPECT_NEAR(a.height, b.height, 1e-6) << intent;
}

TEST(NativeWebViewPackage, ConvertViewPortMapsDesignUnitsToDevicePixels) {
  rt::Harness h;
  const rt::Rectangle r{80, 360, 480, 400};
  const double kw = 800.0 / 1120.0;
  const double s8 = 800.0 / 1120.0;
  struct Case {
    const char* intent;
    Metrics m;
    rt::Rectangle r;
    rt::Rectangle expected;
  };
  // In the first case k = 420 / 640 = 0.65625, so x is 80k = 52.5. For y, 360k = 236.25, the space
  // left over is (900 - 1270k) / 2 = 33.28125, and the overflow 75k rounds to 49, together
  // 318.53125. At 300 dpi one more k makes 49.875, which rounds to 50. The Android case keeps its
  // fractions: 225 + 90 - 20 = 295.
  const std::vector<Case> cases = {
      {"tall phone, 460 dpi: the overflow term 49.21875 rounds to 49", phone(420, 900, 640, 1270, 460), r,
       {52.5, 318.53125, 315, 262.5}},
      {"tall phone, 300 dpi and taller than 1:2: one more k before rounding (50)", phone(420, 900, 640, 1270, 300), r,
       {52.5, 319.53125, 315, 262.5}},
      {"wide phone: the overflow 71.43 rounds to 71 on x", phone(600, 800, 840, 1120, 326), r,
       {80 * kw + 71, 360 * kw, 480 * kw, 400 * kw}},
      {"tall Android: no rounding, d 90 and f 20", phone(400, 880, 640, 1270, 420, true, 400, 840), r,
       {50, 295, 300, 250}},
      {"y 0 is placed like any other", phone(420, 900, 640, 1270, 460), {0, 0, 100, 100},
       {0, 33.28125 + 49, 65.625, 65.625}},
      {"desktop 640 x 1120", desktopWindow(h, 640, 1120), r, r},
      {"desktop 1000 x 1400: scale 1.25, centred across", desktopWindow(h, 1000, 1400), r, {200, 450, 600, 500}},
      {"desktop 1280 x 800: scale 800/1120, centred across", desktopWindow(h, 1280, 800), r,
       {(1280 - 640 * s8) / 2 + 80 * s8, 360 * s8, 480 * s8, 400 * s8}},
  };
  for (const Case& c : cases) expectRect(NativeWebViewPackage::convertViewPort(c.r, c.m), c.expected, c.intent);
}

TEST(NativeWebViewPackage, ANegativeYParksTheViewUnconvertedAndOnlyAndroidHidesIt) {
  rt::Harness h;
  rt::testkit::ScriptedWebViews views;
  for (const auto profile : {rt::DeviceInfo::Profile::Ios, rt::DeviceInfo::Profile::Android}) {
    rt::DeviceInfo::setProfile(profile);
    const bool android = profile == rt::DeviceInfo::Profile::Android;
    SCOPED_TRACE(android ? "Android" : "iOS");
    NativeWebViewPackage pkg;
    rt::testkit::ScriptedWebView* view = views.last();
    ASSERT_NE(view, nullptr);
    expectRect(view->placements.at(0), {-2000, -2000, 600, 500}, "made off screen");
    // A new view starts off screen on both systems, but only on Android is it also invisible.
    EXPECT_EQ(view->visible(), !android);
    // A negative y marks a parked view, so the rectangle must reach the view exactly as given,
    // without scaling.
    pkg.setViewPort({80, -1000, 480, 400});
    expectRect(view->viewPort(), {80, -1000, 480, 400}, "parked as given");
    EXPECT_EQ(view->visible(), !android);
    // Zero is the first y that counts as on screen; the -0.5 below shows that any value under it
    // parks the view again.
    pkg.setViewPort({80, 0, 480, 400});
    EXPECT_TRUE(view->visible());
    pkg.setViewPort({80, -0.5, 480, 400});
    EXPECT_EQ(view->viewPort().y, -0.5);
    EXPECT_EQ(view->visible(), !android);
  }
  // The profile is global, so it is put back for the tests that run afterwards.
  rt::DeviceInfo::reset();
}

TEST(NativeWebViewPackage, LoadsAndAnswersWhatTheViewSays) {
  rt::Harness h;
  rt::testkit::ScriptedWebViews views;
  // The scripted loads are used up in order, one for each loadURL: the first is refused, the
  // second completes.
  views.next(rt::testkit::ScriptedLoad::refuse());
  views.next(rt::testkit::ScriptedLoad::complete("おすすめ", 10, "https://moved.example/"));
  NativeWebViewPackage pkg;
  pkg.setType(NativeWebViewPackage::TYPE_WALL);
  EXPECT_EQ(pkg.type(), "wall");
  int completes = 0;
  rt::Tracked owner;
  pkg.addEventListener(rt::events::COMPLETE, [&](rt::Event&) { ++completes; }, &owner);
  EXPECT_FALSE(pkg.loadURL("https://a.example/1"));
  // The address is kept even though the load was refused.
  EXPECT_EQ(pkg.nativeUrl(), "https://a.example/1");
  EXPECT_TRUE(pkg.loadURL("https://a.example/2"));
  h.advanceMs(20);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(pkg.title(), "おすすめ");
  // location() follows the view to where the page ended up, not to the address that was asked for.
  EXPECT_EQ(pkg.location(), "https://moved.example/");
  pkg.release();
  EXPECT_TRUE(views.views().empty()) << "the view is let go";
}

TEST(NativeWebViewPackage, OnTheDesktopTheCardCoversTheRectangleInAnyWindow) {
  rt::Harness h;
  for (const auto& [w, hp] : std::vector<std::pair<int, int>>{{640, 1120}, {1000, 1400}, {1280, 800}}) {
    h.stage().setScreenSize(w, hp);
    // A new package for each window size, built after the resize. The card is compared in design
    // units, so the same rectangle is expected whatever the scale and margins.
    NativeWebViewPackage pkg;
    auto* desktop = dynamic_cast<rt::DesktopWebView*>(pkg.view());
    ASSERT_NE(desktop, nullptr);
    pkg.setViewPort({80, 360, 480, 400});
    expectRect(desktop->cardArea(), {80, 360, 480, 400}, std::to_string(w) + " x " + std::to_string(hp));
  }
}

}  // namespace
