/*
 * Drives the desktop web view against a local HTTPS server that gives scripted answers by path,
 * and checks the notices, title, address and link that come out. A test scripts a path, makes a
 * view, calls loadURL and pumps until a notice lands in the shared list `seen`. That list has to
 * be emptied before the next load or press, because waiting ends at once if an old notice is still
 * in it. Tests that expect silence pump for a fixed time instead and then find the list empty.
 */
#include "runtime/webview/DesktopWebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Sprite.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/render/FrameShot.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "support/PopupReference.h"

namespace rt {
namespace {

using testkit::ScriptedAnswer;

ScriptedAnswer answer(int status, std::string body) {
  ScriptedAnswer a;
  a.status = status;
  a.body = std::move(body);
  a.contentType = "text/html; charset=utf-8";
  return a;
}

// The title goes in unescaped, so a caller can pass entities such as &amp; to see them decoded.
// The relative /local link stands before the absolute one, so a view that simply took the first
// anchor would report the wrong link.
ScriptedAnswer page(std::string title, std::string link = "https://apps.example/kumipa") {
  ScriptedAnswer a;
  a.contentType = "text/html; charset=utf-8";
  a.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><a href=\"/local\">x</a><a href=\"" + link + "\">app</a></body></html>";
  return a;
}

class DesktopWebViewTest : public ::testing::Test {
 protected:
  // Notes the view's notices in order: "complete", "error", "locationChanging <address>".
  std::unique_ptr<DesktopWebView> makeView(Rectangle r = {80, 360, 480, 400}) {
    // The default rectangle has its centre at 80 + 480 / 2 = 320 and 360 + 400 / 2 = 560, the
    // point the press test taps. The listeners hold the fixture's `this`, so a view must not
    // outlive the test. preventNavigation is read at each notice and can be switched after the
    // view is made.
    auto view = std::make_unique<DesktopWebView>(h.stage(), r);
    view->addEventListener(events::COMPLETE, [this](Event&) { seen.push_back("complete"); });
    view->addEventListener(events::ERROR, [this](Event&) { seen.push_back("error"); });
    view->addEventListener(events::LOCATION_CHANGING, [this](Event& e) {
      auto& change = static_cast<LocationChangeEvent&>(e);
      seen.push_back("locationChanging " + change.location());
      if (preventNavigation) change.preventDefault();
    });
    return view;
  }
  // Waits for the first notice only. A test that expects two has to pump on its own condition.
  bool settled() { return testkit::pumpUntil([this] { return !seen.empty(); }); }

  Harness h;
  testkit::TestHttpsServer server;
  // Declared after the server because it is built from it; members are destroyed in reverse, so it
  // also goes before the server does.
  testkit::TrustTestServer trust{server};
  std::vector<std::string> seen;
  bool preventNavigation = false;
};

TEST_F(DesktopWebViewTest, AGoodPageCompletesWithItsTitleHostAndFirstWebLink) {
  // The path is scripted without its query, yet the request line below must carry the query
  // unchanged.
  server.script("/app_cm/page.php", page("おすすめ &amp; 新作"));
  auto view = makeView();
  ASSERT_TRUE(view->loadURL(server.url("/app_cm/page.php?app_id=126&xram=5")));
  ASSERT_TRUE(settled());
  EXPECT_EQ(seen, std::vector<std::string>{"complete"});
  EXPECT_EQ(view->title(), "おすすめ & 新作");
  EXPECT_EQ(view->location(), server.url("/app_cm/page.php?app_id=126&xram=5"));
  EXPECT_EQ(view->link(), "https://apps.example/kumipa");
  EXPECT_EQ(view->cardTitle(), "おすすめ & 新作");
  EXPECT_EQ(view->cardHost(), "127.0.0.1");
  EXPECT_EQ(server.requests().at(0).requestLine, "GET /app_cm/page.php?app_id=126&xram=5 HTTP/1.1");
}

TEST_F(DesktopWebViewTest, OnlyA2xxAnswerCompletesEverythingElseIsAnError) {
  struct Case {
    const char* intent;
    ScriptedAnswer answer;
    const char* notice;
  };
  ScriptedAnswer cut = page("途中まで");
  cut.cutOff = true;
  ScriptedAnswer dropped;
  dropped.closeWithoutAnswer = true;
  ScriptedAnswer huge;
  // One byte over the limit, so the case sits right at the edge of what the view reads.
  huge.streamedBytes = DesktopWebView::kMaxPageBytes + 1;
  const std::vector<Case> cases = {
      {"an empty 200 page completes (without a title)", answer(200, ""), "complete"},
      {"204", answer(204, ""), "complete"},
      {"a server error page", ScriptedAnswer::html(500, "500 Internal Server Error"), "error"},
      {"a missing page", ScriptedAnswer::html(404, "404 Not Found"), "error"},
      {"a page cut off", cut, "error"},
      {"a connection dropped", dropped, "error"},
      {"a page larger than the view reads", huge, "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    // Without this, the notice of the case before would satisfy settled() before the new answer
    // came.
    seen.clear();
    server.script("/p", c.answer);
    auto view = makeView();
    ASSERT_TRUE(view->loadURL(server.url("/p")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(seen, std::vector<std::string>{c.notice});
  }
}

TEST_F(DesktopWebViewTest, TheLocationIsTheAddressAfterRedirects) {
  server.script("/start", ScriptedAnswer::redirect(server.url("/moved?to=1")));
  server.script("/moved", page("着いた"));
  auto view = makeView();
  ASSERT_TRUE(view->loadURL(server.url("/start?xram=9")));
  ASSERT_TRUE(settled());
  EXPECT_EQ(seen, std::vector<std::string>{"complete"});
  // The redirect's address replaces the first one whole: xram=9 from /start does not carry over.
  EXPECT_EQ(view->location(), server.url("/moved?to=1"));
  EXPECT_EQ(view->title(), "着いた");
}

TEST_F(DesktopWebViewTest, AddressesOtherThanWebOnesAreRefusedAtOnce) {
  auto view = makeView();
  // Besides foreign schemes, the list has an empty address, a scheme with no host and a host
  // followed by a space in the path.
  for (const char* address : {"", "javascript:alert(1)", "data:text/html,<title>x</title>", "line://nv/chat",
                              "file:///etc/passwd", "https://", "https://a.example/with space"}) {
    EXPECT_FALSE(view->loadURL(address)) << address;
  }
  // The refusal is the return value alone. Pumping gives a late notice or request the time to show
  // up if there were one.
  testkit::pumpFor(50);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(DesktopWebViewTest, APressOnTheCardAsksBeforeFollowingTheFirstLink) {
  server.script("/ad", page("おすすめ", server.url("/next?id=2")));
  server.script("/next", page("次のページ"));
  auto view = makeView();
  ASSERT_TRUE(view->loadURL(server.url("/ad")));
  ASSERT_TRUE(settled());
  seen.clear();

  // Prevented: the view stays where it is.
  preventNavigation = true;
  h.tap({320, 560});
  ASSERT_TRUE(settled());
  // The notice names the link's target before any request for it is made, which is what lets a
  // listener stop it.
  EXPECT_EQ(seen, std::vector<std::string>{"locationChanging " + server.url("/next?id=2")});
  testkit::pumpFor(50);
  EXPECT_EQ(server.requestCount("/next"), 0u);
  EXPECT_EQ(view->location(), server.url("/ad"));

  // Allowed: the view goes there.
  seen.clear();
  preventNavigation = false;
  h.tap({320, 560});
  // Two notices are due here, locationChanging and then complete; settled() would return after the
  // first.
  ASSERT_TRUE(testkit::pumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen.back(), "complete");
  EXPECT_EQ(view->location(), server.url("/next?id=2"));
  EXPECT_EQ(view->title(), "次のページ");

  // A press outside the card is no press on it; a page without a link has nothing to follow.
  seen.clear();
  server.script("/plain", answer(200, "<title>リンクなし</title>"));
  ASSERT_TRUE(view->loadURL(server.url("/plain")));
  ASSERT_TRUE(settled());
  seen.clear();
  // (40, 100) lies left of and above the card, whose corner is at (80, 360). The second tap is on
  // the card, but this page has no anchor.
  h.tap({40, 100});
  h.tap({320, 560});
  testkit::pumpFor(50);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DesktopWebViewTest, TheRectangleIsScreenPixelsKeptInStageUnitsAndTheLayerStaysOnTop) {
  // A wide window: the design area is 800 high and centred (scale 800 / 1120).
  h.stage().setScreenSize(1280, 800);
  // The scale is about 0.714, so the 640-wide design area takes about 457 pixels and starts near x
  // = 411. Design coordinates turned into pixels this way must come back as 80, 360, 480 and 400.
  const double s = 800.0 / 1120.0;
  const double left = (1280 - 640 * s) / 2;
  auto view = makeView({left + 80 * s, 360 * s, 480 * s, 400 * s});
  const Rectangle a = view->cardArea();
  EXPECT_NEAR(a.x, 80, 1e-9);
  EXPECT_NEAR(a.y, 360, 1e-9);
  EXPECT_NEAR(a.width, 480, 1e-9);
  EXPECT_NEAR(a.height, 400, 1e-9);
  // A resize changes the scale but must leave the card at 80, because the view keeps stage units
  // and not the pixels it was given.
  h.stage().setScreenSize(1000, 1400);
  EXPECT_NEAR(view->card()->x(), 80, 1e-9);

  // An advert layer added later still lies under the views once one moves or shows.
  auto adLayer = std::make_shared<Sprite>();
  adLayer->setName("MaxExtension_AdLayer");
  h.stage().addChild(adLayer);
  view->setVisible(false);
  EXPECT_FALSE(view->card()->visible());
  view->setVisible(true);
  // The last child is drawn over its siblings, so the views' layer must have moved past the advert
  // layer.
  EXPECT_EQ(h.stage().getChildAt(h.stage().numChildren() - 1)->name(), DesktopWebView::LAYER_NAME);
}

TEST_F(DesktopWebViewTest, AReleasedViewSendsNothingAndLeavesTheScreen) {
  ScriptedAnswer slow = page("遅い");
  // The answer is held back 200 ms so that release() falls while the load is under way; the 400 ms
  // pumped later outlast it.
  slow.delayMs = 200;
  server.script("/slow", slow);
  auto view = makeView();
  ASSERT_TRUE(view->loadURL(server.url("/slow")));
  view->release();
  EXPECT_EQ(view->card()->parent(), nullptr);
  EXPECT_FALSE(view->loadURL(server.url("/slow")));
  testkit::pumpFor(400);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DesktopWebViewTest, TheCardLooksLikeThePanelsOfTheGame) {
  server.script("/ad", page("おすすめアプリ　クミパ.ラグーンの仲間たち"));
  auto view = makeView();
  ASSERT_TRUE(view->loadURL(server.url("/ad")));
  ASSERT_TRUE(settled());
  // A frame is stepped after the load completes and before the capture, so the shot is taken of a
  // stage that has run with the loaded page.
  h.step();
  auto shot = FrameShot::capture(h.stage());
  ASSERT_TRUE(shot);
  EXPECT_TRUE(popuptest::matchesReference(*shot, "webview_card"));
}

}  // namespace
}  // namespace rt
