// The ad-mediation bridge: how it reads the extension's status events, and which road each
// platform takes (the simulator on the desktop, the native extension on the phones, none
// elsewhere).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adverts/MaxExtension.h"
#include "adverts/MaxStub.h"
#include "framework/quillkit/Device.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionRegistry.h"

namespace {

using Fields = MaxEvent::Fields;

// The fields an event should carry, by name; the rest "".
Fields with(std::initializer_list<std::pair<std::string_view, std::string>> set) {
  // A name that matches none of the seven is dropped without a word, so a misspelt key in a case
  // shows up only as an empty field in the expected value.
  Fields f;
  for (const auto& [name, value] : set) {
    if (name == "adUnitID") f.adUnitID = value;
    if (name == "adNetworkName") f.adNetworkName = value;
    if (name == "placement") f.placement = value;
    if (name == "creativeId") f.creativeId = value;
    if (name == "dspName") f.dspName = value;
    if (name == "errorCode") f.errorCode = value;
    if (name == "errorMessage") f.errorMessage = value;
  }
  return f;
}

// Each case feeds one level string through the static convertEvent and compares all fields at
// once, so a field that should have stayed empty fails the case just as a wrong value does.
TEST(MaxExtension, TheLevelTextIsReadItemByItem) {
  struct Case {
    const char* intent;
    std::string level;
    Fields fields;
  };
  // The text is split at commas, and each key is looked for anywhere in an item; what is left once
  // the key is taken out is the value. So "aAdUnitID:X" gives "aX", and "AdUnitID:Placement:p"
  // gives the id "Placement:p" and the placement "AdUnitID:p". In "No fill, try later" the comma
  // ends the item, and " try later" holds no key, so it is lost.
  const std::vector<Case> cases = {
      {"one id item", "AdUnitID:RV1", with({{"adUnitID", "RV1"}})},
      {"blanks beside a comma go, a blank after the colon stays", "AdUnitID:IS1 , AdNetworkName: Net , Placement:p",
       with({{"adUnitID", "IS1"}, {"adNetworkName", " Net"}, {"placement", "p"}})},
      {"an error message keeps only what stands before its comma",
       "AdUnitID:B1,ErrorCode:204,ErrorMessage:No fill, try later",
       with({{"adUnitID", "B1"}, {"errorCode", "204"}, {"errorMessage", "No fill"}})},
      {"leading, trailing and repeated commas change nothing", ",AdUnitID:X,,, ,DspName:d,",
       with({{"adUnitID", "X"}, {"dspName", "d"}})},
      {"an empty text", "", Fields{}},
      {"text before a key stays in the value", "aAdUnitID:X", with({{"adUnitID", "aX"}})},
      {"one item with two keys sets both", "AdUnitID:Placement:p",
       with({{"adUnitID", "Placement:p"}, {"placement", "AdUnitID:p"}})},
      {"the later of two id items wins", "AdUnitID:A,AdUnitID:B", with({{"adUnitID", "B"}})},
      {"creative and demand-side platform", "CreativeId:c-9,DspName:dsp", with({{"creativeId", "c-9"}, {"dspName", "dsp"}})},
      {"line breaks beside a comma are separators too; inner blanks stay", "AdNetworkName:A B\n,\r\nPlacement:P",
       with({{"adNetworkName", "A B"}, {"placement", "P"}})},
  };
  for (const Case& c : cases) {
    const MaxEvent e = MaxExtension::convertEvent("didLoad", c.level);
    EXPECT_EQ(e.type(), "didLoad") << c.intent;
    EXPECT_EQ(e.fields(), c.fields) << c.intent << ": got id '" << e.adUnitID() << "' network '" << e.adNetworkName()
                                    << "' placement '" << e.placement() << "' error '" << e.errorMessage() << "'";
  }
}

// The phone side of the extension: records every call and answers a load as a phone does, on a
// later pump.
class FakeMax : public rt::ExtensionStandIn {
 public:
  // These are static because the registry's factory makes the FakeMax objects, out of a test's
  // reach. They outlive a test, so Platform's constructor clears calls and ready before each use.
  static inline std::vector<std::string> calls;
  static inline bool ready = false;
  static inline rt::ExtensionContext* context = nullptr;  // the last one called
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext& context) override {
    // The parameter hides the static member of the same name, so the member must be written with
    // its class name here.
    FakeMax::context = &context;
    // One call becomes one line, the name and then each argument's text after a blank:
    // createBanner is kept as "QMWMaxCreateBanner B1 bottom_center". The tests compare these lines
    // literally.
    std::string line(name);
    for (const rt::Value& a : args) line += " " + a.toText();
    calls.push_back(line);
    // queueStatus holds the event back until the harness pumps, while dispatchStatus, used by a
    // later test, delivers at once. The id here is the text "null", not an empty one.
    if (name == "QMWMaxInitializeSdk") context.queueStatus("didInitializeSdk", "AdUnitID:null");
    // The id is fixed, since the load call carries none; the blank after the comma also sends the
    // event through the trimming of convertEvent.
    if (name == "QMWMaxLoadRewardedAd") context.queueStatus("didLoad", "AdUnitID:RV1, AdNetworkName:Net");
    if (name == "QMWMaxIsReadyRewardedAd") return ready;
    // An empty value stands for a native side that gives no result; the bridge has to turn it into
    // false.
    if (name == "QMWMaxShowRewardedAd") return rt::Value();  // no answer
    return rt::Value();
  }
};

// Sets up one platform for the length of a scope. Declare the bridge after it: the bridge then
// goes first, while the harness whose stage it was given still exists and the extension is still
// registered.
struct Platform {
  explicit Platform(rt::DeviceInfo::Profile profile) {
    rt::DeviceInfo::setProfile(profile);
    // Each change of DeviceInfo in these tests is followed by Device::forget; keep the two
    // together when adding a profile.
    Device::forget();
    FakeMax::calls.clear();
    FakeMax::ready = false;
    // The extension is registered for the desktop and unknown platforms too, so an empty call list
    // there shows that the bridge chose not to call it, not that it had nothing to call.
    rt::ExtensionRegistry::add(std::string(MaxExtension::EXTENSION_ID),
                               [](std::string_view) { return std::make_unique<FakeMax>(); },
                               "<extension>\n  <id>jp.quillmoss.Max</id>\n  <versionNumber>6.1.0</versionNumber>\n</extension>");
  }
  ~Platform() {
    rt::ExtensionRegistry::remove(MaxExtension::EXTENSION_ID);
    rt::DeviceInfo::reset();
    Device::forget();
  }
  // Records "name adUnitID" of every event of these names.
  void listen(MaxExtension& bridge, std::initializer_list<std::string_view> names) {
    // The handler keeps this Platform's address and casts without a check, so use it only on
    // events that the bridge sends as MaxEvent, and keep the Platform alive as long as the bridge.
    for (std::string_view n : names) {
      bridge.addEventListener(n, [this](rt::Event& e) {
        heard.push_back(e.type() + " " + static_cast<MaxEvent&>(e).adUnitID());
      });
    }
  }
  rt::Harness harness;
  std::vector<std::string> heard;
};

TEST(MaxExtension, OnThePhonesTheNativeFunctionsAreCalledAndTheirEventsComeOnALaterPump) {
  for (auto profile : {rt::DeviceInfo::Profile::Ios, rt::DeviceInfo::Profile::Android}) {
    // Built inside the loop, so each profile starts with an empty call list, a new harness and its
    // own registration.
    Platform p(profile);
    ASSERT_TRUE(MaxExtension::isSupported());
    MaxExtension bridge(p.harness.stage());
    EXPECT_FALSE(bridge.isUseStub());
    EXPECT_EQ(bridge.stub(), nullptr);
    p.listen(bridge, {MaxEvent::DID_INITIALIZE_SDK, MaxEvent::DID_LOAD});
    bridge.initialize();
    // The id is handed over once; the load, ready and show calls that follow carry no id, as the
    // recorded lines below show.
    bridge.initRewardedAd("RV1");
    EXPECT_FALSE(bridge.isReadyRewardedAd());
    bridge.loadRewardedAd();
    EXPECT_TRUE(p.heard.empty()) << "the native side answers after the call";
    // Both queued events arrive in this one pump, in the order in which the calls were made.
    p.harness.advanceMs(1);
    EXPECT_EQ(p.heard, (std::vector<std::string>{"didInitializeSdk null", "didLoad RV1"}));
    FakeMax::ready = true;
    EXPECT_TRUE(bridge.isReadyRewardedAd());
    EXPECT_FALSE(bridge.showRewardedAd()) << "no answer counts as false";
    bridge.createBanner("B1", MaxAdViewPosition::BOTTOM_CENTER);
    bridge.updateMRecPosition("M1", 0.5, 320, 560);
    bridge.enableCreativeDebugger();
    // The list is in call order and holds the ready question twice, once before the load and once
    // after the flag was set. The "false" after the first name is what initialize() sends when
    // called without an argument.
    EXPECT_EQ(FakeMax::calls, (std::vector<std::string>{
                                  "QMWMaxInitializeSdk false", "QMWMaxInitRewardedAd RV1", "QMWMaxIsReadyRewardedAd",
                                  "QMWMaxLoadRewardedAd", "QMWMaxIsReadyRewardedAd", "QMWMaxShowRewardedAd",
                                  "QMWMaxCreateBanner B1 bottom_center", "QMWMaxUpdateMRecPosition M1 0.5 320 560",
                                  "QMWMaxEnableCreativeDebugger"}));
    EXPECT_EQ(MaxExtension::extensionVersion(), "6.1.0");
    bridge.dispose();
    EXPECT_NO_THROW(bridge.initialize()) << "after dispose nothing is called";
  }
}

// No time is advanced in this test: the events must already be in the list when the call that
// causes them returns.
TEST(MaxExtension, OnTheDesktopTheSimulatorAnswersInsideTheCall) {
  Platform p(rt::DeviceInfo::Profile::Desktop);
  MaxExtension bridge(p.harness.stage());
  ASSERT_TRUE(bridge.isUseStub());
  ASSERT_NE(bridge.stub(), nullptr);
  p.listen(bridge, {MaxEvent::DID_INITIALIZE_SDK, MaxEvent::DID_LOAD, MaxEvent::DID_AD_EXPANDED});
  // Being ready and showing are judged apart: before initialize() the ready question is answered
  // with false, yet both show calls return true.
  EXPECT_FALSE(bridge.isReadyInterstitialAd());
  EXPECT_TRUE(bridge.showInterstitialAd()) << "true whatever the simulator did";
  EXPECT_TRUE(bridge.showRewardedAd());
  bridge.initialize();
  // A listener that calls the bridge while an event is delivered gets that call's events inside.
  bridge.addEventListener(MaxEvent::DID_LOAD, [&](rt::Event& e) {
    // The recording listener was added first, so "didLoad B1" is noted before this one shows the
    // banner; "didAdExpanded B1" then arrives while createBanner is still running.
    if (static_cast<MaxEvent&>(e).adUnitID() == "B1") bridge.showBanner("B1");
  });
  bridge.createBanner("B1", MaxAdViewPosition::BOTTOM_CENTER);
  EXPECT_EQ(p.heard, (std::vector<std::string>{"didInitializeSdk null", "didLoad B1", "didAdExpanded B1"}));
  EXPECT_TRUE(bridge.isReadyRewardedAd());
  EXPECT_TRUE(FakeMax::calls.empty()) << "the native extension is not touched";
}

TEST(MaxExtension, APlatformItDoesNotKnowIsIgnored) {
  Platform p(rt::DeviceInfo::Profile::Desktop);
  // The desktop profile is only a starting point; the system and maker are replaced before the
  // bridge is built, because it picks its road and traces the warning in its constructor.
  rt::DeviceInfo::setOs("Plan 9");
  rt::DeviceInfo::setManufacturer("Bell Labs");
  Device::forget();
  EXPECT_FALSE(MaxExtension::isSupported());
  MaxExtension bridge(p.harness.stage());
  EXPECT_TRUE(p.harness.traced("Unsupported platform. All calls will be ignored."));
  p.listen(bridge, {MaxEvent::DID_INITIALIZE_SDK, MaxEvent::DID_LOAD});
  bridge.initialize();
  bridge.initRewardedAd("RV1");
  bridge.loadRewardedAd();
  EXPECT_FALSE(bridge.isReadyInterstitialAd());
  EXPECT_FALSE(bridge.isReadyRewardedAd());
  // Unlike on the desktop, where show returns true in any case, an ignored call returns false.
  EXPECT_FALSE(bridge.showInterstitialAd());
  EXPECT_FALSE(bridge.showRewardedAd());
  // Gives a late answer time to arrive, so the empty lists rule out delayed events as well as
  // immediate ones.
  p.harness.advanceMs(100);
  EXPECT_TRUE(p.heard.empty());
  EXPECT_TRUE(FakeMax::calls.empty());
}

TEST(MaxExtension, EventsWithoutACodeAreDroppedAndUnknownCodesReachOnlyTheirOwnListeners) {
  Platform p(rt::DeviceInfo::Profile::Android);
  MaxExtension bridge(p.harness.stage());
  p.listen(bridge, {MaxEvent::DID_LOAD, MaxEvent::DID_HIDE, "didSomethingNew"});
  // Any native call would do: the fake learns its context only when it is called, and the test
  // needs that context to send statuses of its own.
  bridge.initRewardedAd("RV1");
  ASSERT_NE(FakeMax::context, nullptr);
  // The empty code must vanish although its level text is valid. The unknown code after it passes
  // through under its own name, and the known one shows that delivery still works.
  FakeMax::context->dispatchStatus("", "AdUnitID:RV1");
  FakeMax::context->dispatchStatus("didSomethingNew", "AdUnitID:RV1");
  FakeMax::context->dispatchStatus("didHide", "AdUnitID:RV1");
  EXPECT_EQ(p.heard, (std::vector<std::string>{"didSomethingNew RV1", "didHide RV1"}));
}

TEST(MaxExtension, AnUnreadableVersionIsErrorWithTwoDiagnosticLines) {
  Platform p(rt::DeviceInfo::Profile::Ios);
  struct Case {
    const char* intent;
    const char* descriptor;  // null: none registered
  };
  for (const Case& c : {Case{"no descriptor", nullptr}, Case{"not XML", "<extension><versionNumber>1"},
                        Case{"the tags on two lines", "<extension><versionNumber>\n1.0</versionNumber></extension>"}}) {
    // The constructor registered a good descriptor, so it is removed on each pass; with a null
    // descriptor nothing takes its place.
    rt::ExtensionRegistry::remove(MaxExtension::EXTENSION_ID);
    if (c.descriptor) {
      rt::ExtensionRegistry::add(std::string(MaxExtension::EXTENSION_ID),
                                 [](std::string_view) { return std::make_unique<FakeMax>(); }, c.descriptor);
    }
    // One trace log serves all three cases and keeps growing, so the counts are taken first and
    // only the increase is checked: two tagged lines, exactly one of them with the error prefix.
    const std::size_t lines = p.harness.traceLog().count("[MaxExtension]");
    const std::size_t errors = p.harness.traceLog().count("[MaxExtension] <ERROR> getExtensionVersion() @ ExtensionError: ");
    EXPECT_EQ(MaxExtension::extensionVersion(), "ERROR") << c.intent;
    EXPECT_EQ(p.harness.traceLog().count("[MaxExtension]"), lines + 2) << c.intent;
    EXPECT_EQ(p.harness.traceLog().count("[MaxExtension] <ERROR> getExtensionVersion() @ ExtensionError: "), errors + 1)
        << c.intent;
  }
}

}  // namespace
