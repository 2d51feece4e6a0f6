// The opt-in chain under the iOS profile, with scripted stand-ins for the tracking and identifier
// extension (its notices arrive on a later pump, as a phone's do) and for the remote-notification
// facility: the dialog only while undecided, the identifier passed on once, the push step and its
// subscription once per installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/LifecycleFixture.h"
#include "runtime/platform/AppDescriptor.h"
#include "runtime/platform/Directories.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/platform/RemoteNotifier.h"
#include "savedata/MyFileObject.h"
#include "runtime/testing/TempDir.h"
#include "services/MyOptIn.h"
#include "PhoneProfile.h"

namespace {

// The tracking and identifier extension: its status, and answers that come on a later pump.
struct TrackingStandIn : rt::ExtensionStandIn {
  static inline std::string status = "notDetermined";
  static inline std::string answer = "authorized";
  static inline bool identifierFails = false;
  static inline bool identifierSilent = false;
  static inline std::vector<std::string> calls;
  rt::Value call(std::string_view name, std::span<const rt::Value>, rt::ExtensionContext& ctx) override {
    calls.emplace_back(name);
    if (name == "getTrackingAuthorizationStatus") return rt::Value(status);
    if (name == "requestTrackingAuthorization") {
      status = answer;
      ctx.queueStatus(std::string(MyOptIn::STATUS_CHANGED), answer);
    } else if (name == "requestIDFA" && !identifierSilent) {
      if (identifierFails) {
        ctx.queueStatus(std::string(MyOptIn::IDFA_ERROR), "no identifier");
      } else {
        ctx.queueStatus(std::string(MyOptIn::IDFA_COMPLETE), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
      }
    }
    return {};
  }
};

// The installed game with a descriptor that names the development push environment, as an iOS
// build's does (the desktop's names none): every other file is the real one, linked.
class PushInstall {
 public:
  PushInstall() {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(real)) {
      if (entry.path().filename() != "assets") fs::create_symlink(entry.path(), dir.path() / entry.path().filename());
    }
    fs::create_directories(dir.path() / "assets");
    for (const auto& entry : fs::directory_iterator(real / "assets")) {
      if (entry.path().filename() != "application.xml") fs::create_symlink(entry.path(), dir.path() / "assets" / entry.path().filename());
    }
    std::stringstream xml;
    xml << std::ifstream(real / "assets" / "application.xml").rdbuf();
    std::string text = xml.str();
    text.insert(text.rfind("</application>"),
                "  <iPhone><Entitlements><![CDATA[<key>aps-environment</key>\n"
                "    <string>development</string>]]></Entitlements></iPhone>\n");
    std::ofstream(dir.path() / "assets" / "application.xml", std::ios::binary) << text;
    rt::Directories::setInstall(dir.path());
    rt::AppDescriptor::reload();
  }
  ~PushInstall() {
    rt::Directories::setInstall(real);
    rt::AppDescriptor::reload();
  }

 private:
  const std::filesystem::path real = rt::Directories::install();
  rt::testkit::TempDir dir;
};

// The system's remote notifications: counts subscriptions.
struct Notifications : rt::RemoteNotifierStandIn {
  int subscriptions = 0;
  std::vector<std::string> supportedNotificationStyles() const override { return {"alert", "badge", "sound"}; }
  void subscribe(rt::RemoteNotifier&, const rt::RemoteNotifierSubscribeOptions&) override { ++subscriptions; }
};

class OptInOnIos : public ::testing::Test {
 protected:
  OptInOnIos() {
    TrackingStandIn::status = "notDetermined";
    TrackingStandIn::answer = "authorized";
    TrackingStandIn::identifierFails = false;
    TrackingStandIn::identifierSilent = false;
    TrackingStandIn::calls.clear();
    rt::ExtensionRegistry::add(std::string(MyOptIn::EXTENSION_ID),
                               [](std::string_view) { return std::make_unique<TrackingStandIn>(); },
                               "<extension><versionNumber>1.1.0</versionNumber></extension>");
    rt::RemoteNotifier::registerStandIn(notifications);
  }
  ~OptInOnIos() override {
    rt::RemoteNotifier::clearStandIn();
    rt::ExtensionRegistry::remove(MyOptIn::EXTENSION_ID);
  }
  // Boots the game to the title; the chain has not started.
  std::unique_ptr<life::Game> atTitle() {
    MyFileObject::test_NewRun();
    auto game = std::make_unique<life::Game>();
    game->runTo(SceneClass::of<TitleScene>());
    return game;
  }
  // Boots the game and leaves the title, which starts the chain.
  std::unique_ptr<life::Game> leaveTitle() {
    auto game = atTitle();
    game->scenes().toScene(SceneClass::of<SelectScene>());
    EXPECT_TRUE(game->harness.stepUntil([&] { return game->harness.traced("[MyOptIn] call() @ オプトイン実行"); }, 50));
    return game;
  }
  std::size_t calls(const std::string& name) const {
    return static_cast<std::size_t>(std::count(TrackingStandIn::calls.begin(), TrackingStandIn::calls.end(), name));
  }

  PhoneProfile ios{rt::DeviceInfo::Profile::Ios};
  spine::AppFolder folder;
  PushInstall install;
  std::shared_ptr<Notifications> notifications = std::make_shared<Notifications>();
};

TEST_F(OptInOnIos, AnUndecidedPlayerSeesTheDialogThenTheChainCompletesAndSubscribesOnce) {
  {
    // Started by hand, so that the state before the player's answer can be seen.
    auto game = atTitle();
    game->shori().optIn->call();
    EXPECT_EQ(calls("requestTrackingAuthorization"), 1u);
    EXPECT_EQ(calls("requestIDFA"), 0u) << "the identifier waits for the player's answer";
    ASSERT_TRUE(game->harness.stepUntil([&] { return game->shori().optIn->optInCompleted(); }, 20));
    EXPECT_EQ(calls("requestIDFA"), 1u);
    for (const char* line : {"[MyOptIn] IDFACompleteHandler() @ IDFA: 6D92078A-8246-4BA4-AE5B-76104861E7DC",
                             "[MyPushNotifications] register() @ MyPushNotifications によるプッシュ通知は封印中のためスキップ。",
                             "[MyOptIn] PUSH_COMPLETE @ プッシュ通知処理完了 => success: false",
                             "[MyOptIn] ALL_COMPLETE @ オプトイン処理完了"}) {
      EXPECT_EQ(game->harness.traceLog().count(line), 1u) << line;
    }
    EXPECT_EQ(notifications->subscriptions, 1);
    ASSERT_TRUE(folder.primaryOnDisk());
    EXPECT_EQ(folder.primaryOnDisk()->get("pushFlg").toInt(), 1);
  }
  // The next run decides nothing again: the player answered, and the subscription was asked.
  TrackingStandIn::calls.clear();
  auto again = leaveTitle();
  ASSERT_TRUE(again->harness.stepUntil([&] { return again->shori().optIn->optInCompleted(); }, 20));
  EXPECT_EQ(calls("requestTrackingAuthorization"), 0u);
  EXPECT_EQ(notifications->subscriptions, 1);
}

TEST_F(OptInOnIos, ADecidedPlayerIsNotAskedAndTheIdentifierComesAtOnce) {
  for (const char* decided : {"authorized", "denied", "restricted"}) {
    SCOPED_TRACE(decided);
    TrackingStandIn::status = decided;
    TrackingStandIn::calls.clear();
    auto game = leaveTitle();
    EXPECT_EQ(calls("requestTrackingAuthorization"), 0u);
    EXPECT_EQ(calls("requestIDFA"), 1u);
    ASSERT_TRUE(game->harness.stepUntil([&] { return game->shori().optIn->optInCompleted(); }, 20));
  }
}

TEST_F(OptInOnIos, AnIdentifierErrorPassesOnNothingAndTheChainCompletes) {
  TrackingStandIn::status = "denied";
  TrackingStandIn::identifierFails = true;
  auto game = leaveTitle();
  ASSERT_TRUE(game->harness.stepUntil([&] { return game->shori().optIn->optInCompleted(); }, 20));
  EXPECT_EQ(game->harness.traceLog().count("[MyOptIn] <ERROR> IDFAErrorHandler() @ IDFA 取得エラー"), 1u);
  EXPECT_EQ(game->harness.traceLog().count("[MyOptIn] IDFACompleteHandler()"), 0u);
  EXPECT_EQ(game->harness.traceLog().count("[MyOptIn] ALL_COMPLETE @ オプトイン処理完了"), 1u);
}

TEST_F(OptInOnIos, ASecondCallWhileWaitingGivesOneIdentifier) {
  TrackingStandIn::status = "authorized";
  auto game = atTitle();
  game->shori().optIn->call();
  game->shori().optIn->call();  // before the first answer has arrived
  EXPECT_EQ(calls("requestIDFA"), 2u);
  ASSERT_TRUE(game->harness.stepUntil([&] { return game->shori().optIn->optInCompleted(); }, 20));
  game->harness.step(5);
  EXPECT_EQ(game->harness.traceLog().count("[MyOptIn] IDFACompleteHandler() @ IDFA: "), 1u);
  EXPECT_EQ(game->harness.traceLog().count("[MyOptIn] IDFA_COMPLETE @ IDFA 処理完了"), 1u);
  EXPECT_EQ(notifications->subscriptions, 1);
}

TEST_F(OptInOnIos, AResumeBeforeTheChainCompletesShowsNoResumeInterstitial) {
  TrackingStandIn::status = "authorized";
  TrackingStandIn::identifierSilent = true;  // the identifier never comes
  auto game = leaveTitle();
  game->harness.step(20);
  life::ScriptedAds& ads = game->readyAds();
  ASSERT_FALSE(game->shori().optIn->optInCompleted());
  game->systemDeactivate();
  game->harness.advanceMs(10'000);
  game->systemActivate();
  game->harness.step(5);
  EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "_start_interAdMC Chudan"), 0);
}

}  // namespace
