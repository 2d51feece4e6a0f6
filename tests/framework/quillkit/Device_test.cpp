// Platform answers from the runtime's OS and manufacturer texts, and the Apple model table.
#include "framework/quillkit/Device.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/quillkit/IosHardware.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/DeviceInfo.h"

namespace {

// Device keeps its answers once worked out, so the fixture pairs every change of the runtime's
// texts with Device::forget().
class DeviceTest : public ::testing::Test {
 protected:
  // Sets both texts before forgetting, so the next question is answered from the new pair and not
  // from a mix or an older answer.
  void use(const std::string& manufacturer, const std::string& os) {
    rt::DeviceInfo::setManufacturer(manufacturer);
    rt::DeviceInfo::setOs(os);
    Device::forget();
  }
  // Puts the runtime's own texts back and drops the kept answers, so a faked platform does not
  // leak into the next test.
  ~DeviceTest() override {
    rt::DeviceInfo::reset();
    Device::forget();
  }
};

// Each row is one pair of texts with all the answers expected from it. The manufacturer text
// settles the Android name: "Android" with "Windows 10" is android, while "Some maker" with "Linux
// 5.10 Android 12" is other.
TEST_F(DeviceTest, PlatformTable) {
  struct Case {
    const char* manufacturer;
    const char* os;
    const char* osName;
    bool ipad, desktop;
    // Three outcomes differ: a version text, "-1" where the platform gives none, and no value when
    // an iOS text lacks the version word.
    std::optional<std::string> version;
    // No value means the platform is not iOS; "unknown" means it is iOS but the identifier was not
    // found in the table.
    std::optional<std::string> hardware;
    bool notch, island;
  };
  // Traced for the first row: the manufacturer gives ios, the text after "iPhone OS" gives 16.1,
  // and iPhone15,2 maps to iphone_14_pro, which is in both the notch and the island set.
  const Case cases[] = {
      {"Apple iOS", "iPhone OS 16.1 iPhone15,2", "ios", false, false, "16.1", "iphone_14_pro", true, true},
      {"Apple iOS", "iPhone OS 16.1 iPhone14,6", "ios", false, false, "16.1", "iphone_se_3rd", false, false},
      {"Apple iOS", "iPhone OS 15.0 iPhone12,1", "ios", false, false, "15.0", "iphone_11", true, false},
      {"Apple iOS", "iPadOS 16.0 iPad13,4", "ios", true, false, "16.0", "ipad_pro_11_3rd", false, false},
      // Without "iPadOS" an iPad is searched for an iPhone identifier.
      {"Apple iOS", "iPhone OS 16.0 iPad13,4", "ios", false, false, "16.0", "unknown", false, false},
      {"Apple iOS", "iPhone OS 16.0 iPhone99,9", "ios", false, false, "16.0", "unknown", false, false},
      // The version word is missing.
      {"Apple iOS", "iPhone", "ios", false, false, std::nullopt, "unknown", false, false},
      // iOS is decided before Android.
      {"iOS Android", "iPhone OS 16.0 iPhone15,3", "ios", false, false, "16.0", "iphone_14_pro_max", true, true},
      {"Android Linux", "Linux 5.15.0 Android 13", "android", false, false, "-1", std::nullopt, false, false},
      {"Android", "Windows 10", "android", false, false, "-1", std::nullopt, false, false},
      {"Microsoft", "Windows 10", "windows", false, true, "10", std::nullopt, false, false},
      {"Desktop Linux", "Linux 6.1.0-18-amd64", "other", false, true, "-1", std::nullopt, false, false},
      // Android's OS text names Linux: a desktop is Linux and not Android.
      {"Some maker", "Linux 5.10 Android 12", "other", false, false, "-1", std::nullopt, false, false},
      {"Some maker", "FreeBSD 14", "other", false, false, "-1", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    use(c.manufacturer, c.os);
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(std::string(c.manufacturer) + " / " + c.os);
    EXPECT_EQ(Device::osName(), c.osName);
    // The platform questions are compared with the expected name, so at most one of the three may
    // be true in a row; "other" makes all of them false.
    EXPECT_EQ(Device::isIos(), std::string(c.osName) == "ios");
    EXPECT_EQ(Device::isAndroid(), std::string(c.osName) == "android");
    EXPECT_EQ(Device::isWindows(), std::string(c.osName) == "windows");
    EXPECT_EQ(Device::isIpad(), c.ipad);
    EXPECT_EQ(Device::isDesktop(), c.desktop);
    EXPECT_EQ(Device::osVersion(), c.version);
    EXPECT_EQ(Device::hardware(), c.hardware);
    EXPECT_EQ(Device::hasNotch(), c.notch);
    EXPECT_EQ(Device::hasDynamicIsland(), c.island);
  }
}

// Runs on the real texts of the host instead of faked ones, so it passes only where the runtime
// reports a desktop that is not Windows.
TEST_F(DeviceTest, ThisDesktopIsADesktopAndNotWindows) {
  rt::DeviceInfo::reset();
  Device::forget();
  EXPECT_TRUE(Device::isDesktop());
  EXPECT_FALSE(Device::isWindows());
  EXPECT_FALSE(Device::isIos());
  EXPECT_FALSE(Device::isAndroid());
}

TEST_F(DeviceTest, AnswersAreKeptForTheRun) {
  use("Apple iOS", "iPhone OS 16.1 iPhone15,2");
  EXPECT_EQ(Device::hardware(), "iphone_14_pro");
  EXPECT_TRUE(Device::hasNotch());
  // Changes the platform without Device::forget(), so the answers below must still be the iPhone
  // ones. osVersion() is first asked after the switch and still gives 16.1, so it too rests on
  // what was kept earlier.
  rt::DeviceInfo::setProfile(rt::DeviceInfo::Profile::Android);
  EXPECT_TRUE(Device::isIos());
  EXPECT_EQ(Device::hardware(), "iphone_14_pro");
  EXPECT_EQ(Device::osVersion(), "16.1");
}

TEST_F(DeviceTest, DumpListsEveryAnswer) {
  use("Apple iOS", "iPadOS 16.0 iPad13,4");
  rt::TraceCapture trace;
  Device::INFO();
  // The whole dump is one trace entry with line feeds inside, not one entry per row.
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_EQ(trace.lines()[0],
            "\n====================\n Device: 0.6.0\n====================\n\n"
            "  osName    : ios\n  osVersion : 16.0\n\n"
            "  isAndroid : false\n  isIos     : true\n  isIpad    : true\n  isWindows : false\n\n"
            "  hardware         : ipad_pro_11_3rd\n  hasNotch         : false\n  hasDynamicIsland : false\n\n"
            "  os           : iPadOS 16.0 iPad13,4\n  manufacturer : Apple iOS\n");
  use("Android Linux", "Linux 5.15.0 Android 13");
  Device::INFO();
  // The first dump is still in the trace, so the last entry is the one to read. A missing hardware
  // name is printed as null.
  EXPECT_NE(trace.lines().back().find("  hardware         : null\n"), std::string::npos);
}

// Lookup is by the complete text: a trailing blank, an empty text or an identifier outside the
// table gives "unknown" and not the nearest model.
TEST(IosHardware, FindNeedsAnExactIdentifier) {
  EXPECT_EQ(IosHardware::find("iPad14,6"), "ipad_pro_12.9_6th");
  EXPECT_EQ(IosHardware::find("iPad13,19"), "ipad_10th");
  EXPECT_EQ(IosHardware::find("iPhone3,3"), "iphone_4");
  EXPECT_EQ(IosHardware::find("iPhone1,1"), "unknown");
  EXPECT_EQ(IosHardware::find("iPhone15,2 "), "unknown");
  EXPECT_EQ(IosHardware::find(""), "unknown");
  EXPECT_EQ(IosHardware::iPad_Pro_129_6th, "ipad_pro_12.9_6th");
  EXPECT_EQ(IosHardware::iPhone_14_Pro_Max, "iphone_14_pro_max");
}

// These sets take the model names that find() returns, not raw identifiers. "unknown" is in
// neither role a notch phone, so an unlisted model is treated as having none.
TEST(IosHardware, NotchAndIslandSets) {
  EXPECT_TRUE(IosHardware::hasNotch("iphone_x"));
  EXPECT_TRUE(IosHardware::hasNotch("iphone_14_pro_max"));
  EXPECT_FALSE(IosHardware::hasNotch("iphone_se_3rd"));
  EXPECT_FALSE(IosHardware::hasNotch("iphone_8_plus"));
  EXPECT_FALSE(IosHardware::hasNotch("ipad_pro_11_4th"));
  EXPECT_FALSE(IosHardware::hasNotch("unknown"));
  EXPECT_TRUE(IosHardware::hasDynamicIsland("iphone_14_pro"));
  EXPECT_FALSE(IosHardware::hasDynamicIsland("iphone_14_plus"));
}

}  // namespace
