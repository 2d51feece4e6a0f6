// The in-house full-screen advert and the wall of other apps: their clips and loaders against the
// loopback API server (the desktop's web view) and against scripted views, and the coordinator's
// rules between them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "adverts/AdManager.h"
#include "adverts/Appjisha.h"
#include "adverts/Zengamen.h"
#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/platform/Browser.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/render/FrameShot.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/ScriptedWebView.h"
#include "runtime/testing/TestHttpsServer.h"
#include "runtime/webview/DesktopWebView.h"
#include "services/PhoneProfile.h"
#include "support/PopupReference.h"

namespace {

using rt::testkit::ScriptedAnswer;
using rt::testkit::ScriptedLoad;

// Reaches Main through its Bare constructor, so a clip gets a real display root and app id while
// each test starts its adverts by hand.
class AdvertRoot : public Main {
 public:
  AdvertRoot() : Main(Bare{}) {}
};

// The coordinator with the SDK adverts' hide and show counted.
class CountingAds : public AdManager {
 public:
  // Counts the call and then forwards it, so the real coordinator still does its work. The tests
  // read the counts as differences between steps, which makes a missing or a doubled call visible.
  void hideAllAds() override {
    ++hides;
    AdManager::hideAllAds();
  }
  void unHideAllAds() override {
    ++unhides;
    AdManager::unHideAllAds();
  }
  int hides = 0, unhides = 0;
};

// Builds the smallest page the loader can judge: the title decides between success and failure,
// and the link is what a press would open. Both strings go in unescaped, so they must not contain
// quotes or markup.
ScriptedAnswer page(std::string title, std::string link = "https://apps.example/kumipa") {
  ScriptedAnswer a;
  a.contentType = "text/html; charset=utf-8";
  a.body = "<html><head><title>" + title + "</title></head><body><a href=\"" + link + "\">app</a></body></html>";
  return a;
}

class InHouseAdverts : public ::testing::Test {
 protected:
  // The art is loaded once per process by the static, but every test checks the result. The domain
  // must be set before a clip is made, because the clip takes it as a constructor argument. The
  // browser's record is shared between tests, so it is emptied here.
  void SetUp() override {
    static const bool art = GameArt::loadAll() > 0;
    ASSERT_TRUE(art);
    main = h.start<AdvertRoot>();
    main->domain = "127.0.0.1:" + std::to_string(server.port());
    MainShori::vNo = MainShori::getAppVerFromManifest();
    rt::Browser::clearRecorded();
  }

  // Makes the clip without starting it. The callback only notes the flag, so an empty stops list
  // means that the advert ended without reporting, or has not ended yet.
  std::shared_ptr<Zengamen> fullScreen() {
    auto clip = std::make_shared<Zengamen>(main.get(), h.stage(), main->domain, main->appID, MainShori::vNo);
    clip->setStopCallback([this](int flag) { stops.push_back(flag); });
    return clip;
  }
  // Same arrangement as the full screen, with three pictures looked up by name. The clip joins the
  // display root as soon as it is created, so a test making several has to take them off itself.
  std::shared_ptr<Appjisha> wall() {
    const auto& art = rt::ArtLibrary::get();
    auto clip = Appjisha::create(main.get(), h.stage(), main->domain, main->appID, MainShori::vNo,
                                 art.tryPicture("JishaH"), art.tryPicture("JishaC"), art.tryPicture("JishaT"));
    clip->setStopCallback([this](int flag) { stops.push_back(flag); });
    return clip;
  }
  // The centre of a close button on the stage.
  rt::Point closeOf(rt::DisplayObjectContainer& clip) {
    // The full screen keeps its button inside mc_adFrame. A clip without such a child is searched
    // directly, so one helper serves both adverts. The button itself must exist, as it is
    // dereferenced unchecked.
    auto* frame = clip.child<rt::DisplayObjectContainer>("mc_adFrame");
    rt::DisplayObject* button = (frame ? frame : &clip)->getChildByName("button_close");
    return rt::Harness::centreOf(*button);
  }
  // Gives null when the loader has no web view yet, and also when the view is a scripted one,
  // because the cast then fails. Callers that use the result need the loopback server and a
  // started clip.
  rt::DesktopWebView* desktopView(AdJishaLoader* loader) {
    return dynamic_cast<rt::DesktopWebView*>(loader->webView ? loader->webView->view() : nullptr);
  }
  // Steps one frame first, so that the picture shows the state just reached. A failed ASSERT here
  // leaves only this helper, and the calling test goes on.
  void look(const std::string& name) {
    h.step();
    auto shot = rt::FrameShot::capture(h.stage());
    ASSERT_TRUE(shot);
    EXPECT_TRUE(popuptest::matchesReference(*shot, name));
  }

  // Declaration order matters: members are destroyed from the bottom up, so the root goes before
  // the harness, and the trust, which is built from the server, goes before the server.
  rt::Harness h;
  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust{server};
  std::shared_ptr<AdvertRoot> main;
  // Flags passed to the stop callback, in order of arrival, from whichever clips the test made.
  // Tests that loop over cases clear it before each one.
  std::vector<int> stops;
};

// --- the full screen against the loopback server ---

TEST_F(InHouseAdverts, FullScreenShowsAGoodPageInItsFrameAndItsCloseEndsItWithZero) {
  ScriptedAnswer slow = page("おすすめ");
  // The delay leaves time to take the loading picture before the page arrives.
  slow.delayMs = 300;
  server.script("/app_cm/300x250_disp_ver2.php", slow);
  auto clip = fullScreen();
  clip->_start();
  EXPECT_TRUE(clip->isStart());
  EXPECT_EQ(clip->parent(), main.get());
  // The request travels over a real connection, so the test waits for it to be counted before
  // reading the first entry of the list.
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount("/app_cm/300x250_disp_ver2.php") == 1; }));
  const std::string line = server.requests().at(0).requestLine;
  // The whole line has to match, so a missing, extra or reordered parameter fails. Only the range
  // of xram is checked: the first alternative takes 1 to 999 without leading zeros, the second
  // takes 1000.
  EXPECT_TRUE(std::regex_match(line, std::regex("GET /app_cm/300x250_disp_ver2\\.php\\?app_id=126&d_h=1120&d_w=640&"
                                                "v_no=1\\.0\\.0&rtmVer=33&platform=native&xram=([1-9][0-9]{0,2}|1000) "
                                                "HTTP/1\\.1")))
      << line;
  look("zengamen_loading");

  ASSERT_TRUE(rt::testkit::settleUntil([&] { return clip->stat == Zengamen::STAT_SUCCESS; }));
  // Taken once the page is up and used again after the close. The clip stays in scope until the
  // end of the test, which keeps its loader within reach.
  rt::DesktopWebView* view = desktopView(clip->loader());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->cardTitle(), "おすすめ");
  EXPECT_EQ(view->cardArea().y, 360) << "the card lies over the page in the frame";
  look("zengamen_shown");

  // The tap goes through the stage like a finger's, so it also proves that the card does not cover
  // the button.
  h.tap(closeOf(*clip));
  h.step();
  EXPECT_EQ(stops, std::vector<int>{0});
  EXPECT_FALSE(clip->isStart());
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_LT(view->cardArea().y, 0) << "parked above the screen";
}

TEST_F(InHouseAdverts, FullScreenGivesUpAfter3000msAndALatePageNeverShows) {
  ScriptedAnswer held = page("おすすめ");
  // The server keeps the answer back until release, so the time-out is sure to come first.
  held.hold = true;
  server.script("/app_cm/300x250_disp_ver2.php", held);
  auto clip = fullScreen();
  clip->_start();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount("/app_cm/300x250_disp_ver2.php") == 1; }));
  // The harness clock moves only when told, so the limit can be tested to the millisecond: at 2999
  // nothing has ended, and one more makes 3000.
  h.advanceMs(2999);
  EXPECT_TRUE(stops.empty());
  h.advanceMs(1);
  EXPECT_EQ(stops, std::vector<int>{0});
  EXPECT_FALSE(clip->isStart());
  EXPECT_EQ(clip->parent(), nullptr);

  // Now the page arrives at a clip that has already ended. The title changing in the view proves
  // that the load really finished. Without that wait the checks below would pass simply because
  // nothing had come yet.
  server.release("/app_cm/300x250_disp_ver2.php");
  rt::DesktopWebView* view = desktopView(clip->loader());
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return view->title() == "おすすめ"; }));
  EXPECT_LT(view->cardArea().y, 0);
  EXPECT_NE(clip->stat, Zengamen::STAT_SUCCESS);
  // The late page must not report a second stop.
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(InHouseAdverts, FullScreenEndsAtOnceWithoutItsCallbackWhenThePageFails) {
  ScriptedAnswer cut = page("途中");
  cut.cutOff = true;
  ScriptedAnswer dropped;
  dropped.closeWithoutAnswer = true;
  ScriptedAnswer huge;
  // One byte over the limit, the smallest size that has to be refused.
  huge.streamedBytes = rt::DesktopWebView::kMaxPageBytes + 1;
  // Left as constructed, without a body, so it has no title either.
  ScriptedAnswer empty;
  ScriptedAnswer untitled;
  untitled.body = "<html><body><a href=\"https://apps.example/\">app</a></body></html>";
  const std::vector<std::pair<const char*, ScriptedAnswer>> cases = {
      {"a 500 answer", ScriptedAnswer::html(500, "おすすめ")},
      {"a page without a title", untitled},
      {"an empty answer", empty},
      {"an oversized page", huge},
      {"a page cut off", cut},
      {"a dropped connection", dropped},
      {"the title rule: 404 Not Found", page("404 Not Found")},
  };
  // Each case gets a fresh clip and a newly scripted answer. The ways of failing differ, but the
  // outcome must be the same: STAT_FAILURE, off screen at -3000, and no stop reported.
  for (const auto& [intent, answer] : cases) {
    SCOPED_TRACE(intent);
    server.script("/app_cm/300x250_disp_ver2.php", answer);
    stops.clear();
    auto clip = fullScreen();
    clip->_start();
    // Waits for the clip to end by itself. The harness clock is not advanced before this point, so
    // the 3000 ms time-out cannot be what ended it.
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return !clip->isStart(); }));
    EXPECT_EQ(clip->stat, Zengamen::STAT_FAILURE);
    EXPECT_EQ(clip->x(), -3000);
    EXPECT_TRUE(stops.empty());
    // Runs the full time-out after the failure, to show that it does not report a stop for an
    // advert that is already over.
    h.advanceMs(3000);
    EXPECT_TRUE(stops.empty()) << "the time-out finds the advert ended";
    // A failed clip may still hang on the root, so it is taken off before the next case adds its
    // own.
    if (auto* p = clip->parent()) p->removeChild(clip.get());
  }
  // No host: nothing to load, so it ends before the start returns.
  main->domain.clear();
  // Made after the domain was cleared, since the clip takes the domain at construction. There is
  // no wait after the start: the failure must be set by the time _start returns.
  auto clip = fullScreen();
  clip->_start();
  EXPECT_FALSE(clip->isStart());
  EXPECT_EQ(clip->stat, Zengamen::STAT_FAILURE);
}

// --- the rules, against scripted views ---

TEST_F(InHouseAdverts, TheTitleRuleFailsOnlyWordsFoundAfterTheFirstCharacter) {
  struct Case {
    const char* title;
    bool fails;
  };
  // A word counts only when found at an index above 0. "Not Found" has it at 0 and passes, while
  // "404 Not Found" has it at 4 and fails. "Note" and "A Note" differ in the same way, at 0 and 2.
  // Case matters, so "not found" passes, and an empty title fails by itself.
  const std::vector<Case> cases = {
      {"おすすめ", false},         {"Not Found", false},         {"ページが見つかりません", false},
      {"404", false},             {"404 Not Found", true},      {"お知らせ 404", true},
      {"エラー: ページが見つかりません", true}, {"", true},       {"not found", false},
      {"Note", false},            {"A Note", true},
  };
  for (const Case& c : cases) EXPECT_EQ(AdJishaLoader::titleFails(c.title), c.fails) << c.title;

  // Has to exist before the clips start, so that they get scripted views instead of the desktop's.
  // The two titles show that the loader really applies the rule to a finished load.
  rt::testkit::ScriptedWebViews views;
  for (const Case& c : {Case{"Not Found", false}, Case{"404 Not Found", true}}) {
    SCOPED_TRACE(c.title);
    views.next(ScriptedLoad::complete(c.title, 100));
    stops.clear();
    auto clip = fullScreen();
    clip->_start();
    // The load completes at 100 ms, so 150 is past it and far below the 3000 ms time-out. The
    // result therefore comes from the title alone.
    h.advanceMs(150);
    EXPECT_EQ(clip->stat, c.fails ? Zengamen::STAT_FAILURE : Zengamen::STAT_SUCCESS);
    EXPECT_EQ(clip->isStart(), !c.fails);
    EXPECT_TRUE(stops.empty());
    if (auto* p = clip->parent()) p->removeChild(clip.get());
  }
}

TEST_F(InHouseAdverts, LinksOfTheLoadedPageOpenInTheBrowserEverythingElseStaysInTheView) {
  // Set before any clip starts. The second case's host, x.adnet.example, contains this marker, and
  // that is why its link is left to the view.
  main->adNetworkMarker = "adnet.example";
  rt::testkit::ScriptedWebViews views;
  struct Case {
    const char* intent;
    ScriptedLoad load;
    bool afterComplete;
    std::string link;
    bool cancelled;
    bool opened;
  };
  // The two flags are separate results. An ordinary link is cancelled in the view and opened in
  // the browser. Script, data and app links are cancelled but opened nowhere. The remaining rows
  // are neither, so the view follows them itself.
  const std::vector<Case> cases = {
      {"a link after complete", ScriptedLoad::complete("おすすめ"), true, "https://apps.example/a", true, true},
      {"the outside ad network's page", ScriptedLoad::complete("おすすめ"), true, "https://x.adnet.example/c", false,
       false},
      {"a redirect while loading", ScriptedLoad::hold(), false, "https://cdn.example/ad", false, false},
      {"after a server-side redirect", ScriptedLoad::complete("おすすめ", 0, "https://moved.example/p"), true,
       "https://apps.example/a", false, false},
      {"a script link", ScriptedLoad::complete("おすすめ"), true, "javascript:alert(1)", true, false},
      {"a data link", ScriptedLoad::complete("おすすめ"), true, "data:text/html,x", true, false},
      {"an app link", ScriptedLoad::complete("おすすめ"), true, "line://nv/chat", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    rt::Browser::clearRecorded();
    views.next(c.load);
    auto clip = fullScreen();
    clip->_start();
    // Even a load with no delay completes only when the clock moves. The held load skips this, so
    // its link is raised while the page is still loading.
    if (c.afterComplete) h.advanceMs(1);
    rt::testkit::ScriptedWebView* view = views.last();
    ASSERT_NE(view, nullptr);
    // Returns whether the clip cancelled the change of address. The browser's record, emptied at
    // the start of each case, then shows whether the link was passed on.
    EXPECT_EQ(view->raiseLocationChanging(c.link), c.cancelled);
    EXPECT_EQ(rt::Browser::recorded().size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(rt::Browser::recorded().at(0), c.link);
    }
    // Ends this case's advert, so that it does not stay up under the next one.
    clip->call_zengamen_stop(0);
  }
}

TEST_F(InHouseAdverts, TheWallKeepsAGoodPageAndLoadsAFailedOneAgainOnItsNextOpening) {
  rt::testkit::ScriptedWebViews views;
  views.next(ScriptedLoad::complete("ほかのアプリ", 200));
  auto clip = wall();
  EXPECT_EQ(clip->parent(), main.get()) << "on the display root from the start, off screen";
  EXPECT_EQ(clip->x(), -3000);
  // The view is there before the first start. Holding on to it lets the test count its loads
  // across several openings.
  rt::testkit::ScriptedWebView* view = views.last();
  ASSERT_NE(view, nullptr);
  clip->_start();
  EXPECT_TRUE(clip->isStart());
  // 250 ms is past the scripted 200, so the page is complete and the view has moved from its
  // parked place to the page area.
  h.advanceMs(250);
  EXPECT_EQ(clip->stat, Appjisha::STAT_SUCCESS);
  EXPECT_EQ(view->viewPort().y, 100) << "placed over the page area";
  h.tap(closeOf(*clip));
  h.step();
  EXPECT_EQ(stops, std::vector<int>{0});
  EXPECT_FALSE(clip->isStart());
  EXPECT_EQ(view->viewPort().y, -2000);
  clip->_start();
  // The count covers both openings: a page that loaded well is kept and only placed again.
  EXPECT_EQ(view->loads.size(), 1u) << "shown again without a new request";
  EXPECT_EQ(view->viewPort().y, 100);
  clip->call_stop(0);

  // A failed page: the wall stays up, loading, until closed; the next opening asks again.
  auto failing = wall();
  // This is the second wall's own view. The failing load is scripted after the view was made and
  // before the start, because the request goes out at the start.
  rt::testkit::ScriptedWebView* second = views.last();
  views.next(ScriptedLoad::fail(100));
  failing->_start();
  h.advanceMs(150);
  EXPECT_EQ(failing->stat, Appjisha::STAT_FAILURE);
  // Unlike the full screen, which ends itself on a failure, the wall stays started and on screen
  // with its loading animation, and the user has to close it.
  EXPECT_TRUE(failing->isStart());
  EXPECT_EQ(failing->x(), 0);
  EXPECT_TRUE(failing->getChildByName("anim_loading")->visible());
  failing->call_stop(0);
  views.next(ScriptedLoad::complete("ほかのアプリ", 100));
  failing->_start();
  // The same view has now loaded twice, and the second request went out within _start, before the
  // clock moved.
  ASSERT_EQ(second->loads.size(), 2u);
  EXPECT_NE(second->loads.at(1).find("&xram="), std::string::npos);
  h.advanceMs(150);
  EXPECT_EQ(failing->stat, Appjisha::STAT_SUCCESS);
}

TEST_F(InHouseAdverts, AddressesAndPageAreasFollowTheScreensShape) {
  rt::testkit::ScriptedWebViews views;
  struct Case {
    const char* intent;
    int x, y;
    const char* fullScreenSize;  // "d_h=...&d_w=..."
    const char* wallSize;        // "width=...&height=..."
    double wallPageWidth, wallPageHeight;
  };
  // Worked sizes: at 3:4 the height stays 1120 and the width is 1120 x 3 / 4 = 840, with a wall
  // page 20 narrower, 820. At 1:2 the height is 640 x 2 = 1280, and the page is 120 lower, 1160.
  // At 1080 x 2340 the height is 1386.67, cut to 1386, but the wall page stays at 1160. The width
  // in the wall's address stays 620 even at 3:4.
  const std::vector<Case> cases = {
      {"the design shape", 640, 1120, "d_h=1120&d_w=640", "width=620&height=1000", 620, 1000},
      {"3:4", 900, 1200, "d_h=1120&d_w=840", "width=620&height=1000", 820, 1000},
      {"1:2", 1080, 2160, "d_h=1280&d_w=640", "width=620&height=1160", 620, 1160},
      {"taller than 1:2", 1080, 2340, "d_h=1386&d_w=640", "width=620&height=1160", 620, 1160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    PhoneProfile phone(rt::DeviceInfo::Profile::Ios);
    // Set before the clips are made, so that their sizes and addresses follow this row's screen.
    rt::DeviceInfo::setScreenResolution(c.x, c.y);
    auto full = fullScreen();
    full->_start();
    EXPECT_NE(views.last()->loads.at(0).find(c.fullScreenSize), std::string::npos) << views.last()->loads.at(0);
    full->call_zengamen_stop(0);
    auto w = wall();
    w->_start();
    EXPECT_NE(views.last()->loads.at(0).find(c.wallSize), std::string::npos) << views.last()->loads.at(0);
    EXPECT_EQ(w->loader()->adW, c.wallPageWidth);
    EXPECT_EQ(w->loader()->adH, c.wallPageHeight);
    // The page area must not begin above the top of the stage, whatever the shape.
    EXPECT_GE(w->loader()->adY, 0);
    w->call_stop(0);
    // The wall was put on the root when it was created, so each row removes its own.
    main->removeChild(w.get());
  }
  // The resolution is static and would carry over into later tests, so the design shape is put
  // back.
  rt::DeviceInfo::setScreenResolution(640, 1120);
}

// --- the coordinator ---

TEST_F(InHouseAdverts, TheCoordinatorCountsStartsDropsTheOtherAndShowsTheSdkAdvertsAgainAtAStop) {
  // Declared before the coordinator, so it is still there when the coordinator lets go of its
  // clips. It also lets the end of the test check that no dropped clip kept a view.
  rt::testkit::ScriptedWebViews views;
  CountingAds ads;
  ads.useJishaZengamen();
  ads.useJishaWall("", "", "");
  ASSERT_NE(ads.jishaZengamenClip(), nullptr) << "made at set-up";
  EXPECT_FALSE(ads._is_disp_jishaZengamen());
  ads.closeAllAdsAndJisha();  // the first scene change drops it unstarted
  EXPECT_EQ(ads.jishaZengamenClip(), nullptr);
  // An advert that was never started hid nothing, so dropping it must not show the SDK adverts
  // again.
  EXPECT_EQ(ads.unhides, 0);

  views.next(ScriptedLoad::complete("おすすめ", 100));
  ads._start_jishaZengamen();
  EXPECT_EQ(ads.zengamenCnt, 1);
  EXPECT_EQ(ads.hides, 1);
  EXPECT_TRUE(ads._is_disp_jishaZengamen());
  h.advanceMs(150);
  ads.jishaZengamenClip()->call_zengamen_stop(0);  // its close button
  // One start gave one hide, and its stop gives one unhide. The counts below build on this pair.
  EXPECT_EQ(ads.unhides, 1);
  EXPECT_FALSE(ads._is_disp_jishaZengamen());

  // Who closes whom.
  ads._start_jishaZengamen();
  EXPECT_EQ(ads.zengamenCnt, 2);
  // Starting one in-house advert drops the other, clip and all. The dropped full screen had been
  // started, so its stop hook still runs and brings unhides from 1 to 2.
  ads._start_jishaWall();
  EXPECT_EQ(ads.jishaZengamenClip(), nullptr) << "the wall drops the full screen";
  EXPECT_TRUE(ads._is_disp_jishaWall());
  EXPECT_EQ(ads.unhides, 2) << "the started full screen's stop ran its hook";
  ads._start_jishaZengamen();
  EXPECT_EQ(ads.jishaWallClip(), nullptr) << "the full screen drops the wall";
  EXPECT_EQ(ads.zengamenCnt, 3) << "the wall does not count";
  ads.willPlayRewardedAdCallback();  // a video drops both
  EXPECT_EQ(ads.jishaZengamenClip(), nullptr);
  EXPECT_FALSE(ads._is_disp_jishaZengamen());

  // Who closes whom, with the static interstitial: what is up, what starts, what is left up.
  ads.useInterAdMC();
  // Named std::function objects, because the rows below hold references to them and they must live
  // as long as the table does.
  const std::function<void()> fullScreenStarts = [&] { ads._start_jishaZengamen(); };
  const std::function<void()> wallStarts = [&] { ads._start_jishaWall(); };
  const std::function<void()> overlayShows = [&] { ads._start_interAdMC("Any"); };
  const std::function<void()> videoStarts = [&] { ads.willPlayRewardedAdCallback(); };
  // Each row runs up first and starts second. The three flags say which of the adverts is left
  // showing afterwards.
  struct Row {
    const char* intent;
    const std::function<void()>& up;
    const std::function<void()>& starts;
    bool fullScreenLeft, wallLeft, overlayLeft;
  };
  const Row rows[] = {
      {"the overlay's show drops the full screen", fullScreenStarts, overlayShows, false, false, true},
      {"the overlay's show drops the wall", wallStarts, overlayShows, false, false, true},
      {"the full screen closes the overlay", overlayShows, fullScreenStarts, true, false, false},
      {"the wall closes the overlay", overlayShows, wallStarts, false, true, false},
      {"a video closes the overlay", overlayShows, videoStarts, false, false, false},
  };
  for (const Row& r : rows) {
    r.up();
    r.starts();
    EXPECT_EQ(ads._is_disp_jishaZengamen(), r.fullScreenLeft) << r.intent;
    EXPECT_EQ(ads._is_disp_jishaWall(), r.wallLeft) << r.intent;
    EXPECT_EQ(ads._is_disp_interAdMC(), r.overlayLeft) << r.intent;
    // Clears the survivor, so that the next row begins with nothing up. The assertion stops the
    // test if something stayed, as later rows would then mislead.
    ads.closeAllAdsAndJisha();
    ASSERT_FALSE(ads._is_disp_jishaZengamen() || ads._is_disp_jishaWall() || ads._is_disp_interAdMC()) << r.intent;
  }

  // Stopped while loading: the clip is dropped, so its time-out never comes.
  const int before = ads.unhides;
  ads._start_jishaZengamen();
  ads.closeAllAdsAndJisha();
  EXPECT_EQ(ads.unhides, before + 1);
  // Goes past the 3000 ms limit counted from the start. A time-out still alive would add a second
  // unhide here.
  h.advanceMs(3100);
  EXPECT_EQ(ads.unhides, before + 1);
  EXPECT_TRUE(views.views().empty()) << "the dropped clips' views are let go";

  // A full screen that fails reports no stop: the SDK adverts stay hidden.
  views.next(ScriptedLoad::fail(10));
  ads._start_jishaZengamen();
  h.advanceMs(20);
  EXPECT_FALSE(ads._is_disp_jishaZengamen());
  // Still the value from before this start, because a failure does not run the stop hook. Code
  // that relies on the SDK adverts coming back must not count on a failed full screen for it.
  EXPECT_EQ(ads.unhides, before + 1);
  ads.reset();
  EXPECT_EQ(ads.zengamenCnt, 0);
}

TEST_F(InHouseAdverts, TheFullScreenClipIsTheOneTheSaveStoresDialogKeepsAboveItself) {
  auto clip = fullScreen();
  // The match is on part of the class name. Renaming the clip, or giving the wall a name
  // containing the same word, would change which advert it finds.
  EXPECT_NE(clip->className().find("Zengamen"), std::string::npos);
  auto w = wall();
  EXPECT_EQ(w->className().find("Zengamen"), std::string::npos);
}

TEST_F(InHouseAdverts, TheWallLoadingAndShown) {
  ScriptedAnswer held = page("ほかのアプリ　島のなかまたち");
  // Held until the loading picture has been taken, so that picture does not depend on how fast the
  // server answers.
  held.hold = true;
  server.script("/prof/index_ver3.php", held);
  CountingAds ads;
  // Uses the real picture names, since the result is compared with references. The coordinator's
  // test passes empty names, as it looks at no picture.
  ads.useJishaWall("JishaH", "JishaC", "JishaT");
  ads._start_jishaWall();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount("/prof/index_ver3.php") == 1; }));
  look("wall_loading");
  server.release("/prof/index_ver3.php");
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return ads.jishaWallClip()->stat == Appjisha::STAT_SUCCESS; }));
  look("wall_shown");
  h.tap(closeOf(*ads.jishaWallClip()));
  h.step();
  EXPECT_FALSE(ads._is_disp_jishaWall());
  // The wall's close runs the coordinator's hook just as the full screen's does.
  EXPECT_EQ(ads.unhides, 1);
}

}  // namespace

namespace {

// The README's "Where to tap" rows of the two adverts.
TEST_F(InHouseAdverts, TheCloseButtonsLieWhereTheReadmeSaysOutsideThePages) {
  auto full = fullScreen();
  full->_start();
  auto w = wall();
  w->_start();
  // Puts the wall at its on-screen place, so that the measurements do not depend on how its load
  // goes.
  w->setX(0);
  struct Row {
    rt::DisplayObjectContainer* clip;
    rt::Point at;
    rt::Rectangle page;
  };
  // The full screen's page begins at y 360: a button 88 high centred at 294 ends at 338. The
  // wall's begins at 100: one centred at 50 ends at 94. Both therefore stay clear of the page.
  for (const Row& r : {Row{full.get(), {532, 294}, {80, 360, 480, 400}}, Row{w.get(), {584, 50}, {10, 100, 620, 1000}}}) {
    const rt::Point c = closeOf(*r.clip);
    EXPECT_NEAR(c.x, r.at.x, 12);
    EXPECT_NEAR(c.y, r.at.y, 12);
    auto* frame = r.clip->child<rt::DisplayObjectContainer>("mc_adFrame");
    const rt::Rectangle box = (frame ? frame : r.clip)->getChildByName("button_close")->getBounds(nullptr);
    // The smaller side is tested, so a button that is wide but flat fails too.
    EXPECT_GE(std::min(box.width, box.height), 88) << "big enough for a finger";
    EXPECT_FALSE(box.intersects(r.page)) << "the page is drawn above it";
  }
}

}  // namespace

#include "framework/SceneController.h"
#include "framework/SpineFixture.h"
#include "runtime/launch/LaunchOptions.h"
#include "screens/TitleScene.h"

namespace {

// The whole game against the loopback API host: the title starts its full-screen advert, holds
// its intro while the advert is up, and a press on the page opens the page's link in the browser.
TEST(InHouseAdvertsOnTheTitle, TheTitleShowsTheCardAndAPressOpensItsLink) {
  // Declared first and so destroyed last, after the app and the harness are gone.
  spine::AppFolder folder;
  rt::Harness harness;
  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  // The page's link points back to the loopback server, so the address expected in the browser is
  // known exactly.
  server.script("/app_cm/300x250_disp_ver2.php", page("おすすめアプリ", server.url("/apps/kumipa?from=ad")));
  rt::LaunchOptions options;
  options.apiHost = "127.0.0.1:" + std::to_string(server.port());
  // The options are global and must be in place before the app starts, because the title's advert
  // is requested from this host early on.
  rt::LaunchOptions::setCurrent(options);
  rt::Browser::clearRecorded();
  auto app = harness.start<Main>();
  // The title starts the advert by itself; the test only waits for it, for at most 60 frames.
  ASSERT_TRUE(harness.stepUntil([&] { return app->adManager->_is_disp_jishaZengamen(); }, 60));
  EXPECT_EQ(app->adManager->zengamenCnt, 1);
  Zengamen* clip = app->adManager->jishaZengamenClip();
  ASSERT_NE(clip, nullptr);
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return clip->stat == Zengamen::STAT_SUCCESS; }));
  harness.step(30);  // the cover has lifted; the intro holds under the advert
  auto* title = dynamic_cast<TitleScene*>(app->sceneController->getStartScene());
  ASSERT_NE(title, nullptr);
  auto* intro = dynamic_cast<rt::MovieClip*>(title->getChildByName("_anim"));
  ASSERT_NE(intro, nullptr);
  // The frame is noted while the advert is up. Five more steps must leave it unchanged, and after
  // the close it only has to be higher, as the exact frame does not matter.
  const int held = intro->currentFrame();
  harness.step(5);
  EXPECT_EQ(intro->currentFrame(), held) << "held while the advert is up";
  auto shot = rt::FrameShot::capture(harness.stage());
  ASSERT_TRUE(shot);
  EXPECT_TRUE(popuptest::matchesReference(*shot, "title_zengamen"));

  // The middle of the page area: 80 + 480 / 2 = 320 across and 360 + 400 / 2 = 560 down.
  harness.tap({320, 560});
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return !rt::Browser::recorded().empty(); }));
  EXPECT_EQ(rt::Browser::recorded().at(0), server.url("/apps/kumipa?from=ad"));
  EXPECT_TRUE(app->adManager->_is_disp_jishaZengamen()) << "the advert stays";

  // The same close position that the README test above checks.
  harness.tap({532, 294});
  harness.step();
  EXPECT_FALSE(app->adManager->_is_disp_jishaZengamen());
  harness.step(5);
  EXPECT_GT(intro->currentFrame(), held) << "the intro goes on";
}

}  // namespace
