// Install attribution: only phones have the extension; on iOS the first launch registers for
// ad-network attribution and every launch within 24 hours of it reports the launch count.
#include "services/MyTenjin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/SpineFixture.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionRegistry.h"

namespace {

struct AttributionStandIn : rt::ExtensionStandIn {
  static inline std::vector<std::string> calls;
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext&) override {
    calls.push_back(std::string(name) + (args.empty() ? "" : " " + args[0].toText()));
    return {};
  }
};

class MyTenjinTest : public ::testing::Test {
 protected:
  void onPlatform(rt::DeviceInfo::Profile profile) {
    rt::DeviceInfo::setProfile(profile);
    Device::forget();
  }
  MyTenjinTest() {
    AttributionStandIn::calls.clear();
    rt::ExtensionRegistry::add(std::string(MyTenjin::EXTENSION_ID),
                               [](std::string_view) { return std::make_unique<AttributionStandIn>(); },
                               "<extension><versionNumber>1.0.0</versionNumber></extension>");
  }
  ~MyTenjinTest() override {
    rt::ExtensionRegistry::remove(MyTenjin::EXTENSION_ID);
    rt::DeviceInfo::reset();
    Device::forget();
  }
  // One launch's worth: the service made and asked to register, as the start-up does.
  void launch() {
    MyTenjin tenjin;
    tenjin.registerAppForAdNetworkAttribution();
  }
  spine::ControllerRig rig;
};

TEST_F(MyTenjinTest, OnIosTheLaunchesOfTheFirstDayAreCounted) {
  onPlatform(rt::DeviceInfo::Profile::Ios);
  const double first = rt::wallTime();
  launch();
  EXPECT_EQ(AttributionStandIn::calls,
            (std::vector<std::string>{"QMWTenjinRegisterAppForAdNetworkAttribution", "QMWTenjinUpdateConversionValue 1"}));
  EXPECT_EQ(rig.main->so->data->get("tenjinFirstTime").toNumber(), first);

  AttributionStandIn::calls.clear();
  rig.harness.advanceMs(23 * 3'600'000);
  launch();
  EXPECT_EQ(AttributionStandIn::calls, (std::vector<std::string>{"QMWTenjinUpdateConversionValue 2"}));

  AttributionStandIn::calls.clear();
  rig.harness.advanceMs(2 * 3'600'000);
  launch();
  EXPECT_TRUE(AttributionStandIn::calls.empty()) << "24 hours after the first launch";
  EXPECT_EQ(rig.main->so->data->get("conversionValue").toInt(), 2);
}

TEST_F(MyTenjinTest, AndroidHasTheExtensionButNoAdNetworkRegistration) {
  onPlatform(rt::DeviceInfo::Profile::Android);
  launch();
  EXPECT_TRUE(AttributionStandIn::calls.empty());
  EXPECT_FALSE(rig.main->so->data->has("tenjinFirstTime"));
}

TEST_F(MyTenjinTest, TheDesktopIsNotSupported) {
  onPlatform(rt::DeviceInfo::Profile::Desktop);
  launch();
  EXPECT_TRUE(AttributionStandIn::calls.empty());
  EXPECT_EQ(rig.harness.traceLog().count("[MyTenjin] この端末はサポートされていません。"), 1u);
}

}  // namespace
