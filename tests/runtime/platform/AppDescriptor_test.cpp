/*
 * Checks how the application descriptor is read from XML and how the device facts follow the
 * chosen profile. Both keep state that outlives a single test, so the fixture clears it
 * afterwards. The game's own descriptor is loaded straight from the source tree, while the failure
 * cases write theirs into a temporary install directory and call reload before asking again.
 */
#include "runtime/platform/AppDescriptor.h"

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/DeviceInfo.h"

namespace rt {
namespace {

class AppDescriptorTest : public PlatformTest {
 protected:
  // Without this a descriptor or profile from one test would carry over into the next. The base
  // class tears down last.
  void TearDown() override {
    AppDescriptor::reload();
    DeviceInfo::reset();
    PlatformTest::TearDown();
  }
};

TEST_F(AppDescriptorTest, TheGamesDescriptorNamesItsIdNameAndVersion) {
  const auto d = AppDescriptor::load(File(std::filesystem::path(KP_SOURCE_DIR) / "assets" / "application.xml"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->id, "kumipa2");
  EXPECT_EQ(d->name, "クミパ.ラグーン");
  EXPECT_FALSE(d->versionNumber.empty());
  // The runtime version is the namespace's last piece.
  const std::string last = d->xmlNamespace.substr(d->xmlNamespace.rfind('/') + 1);
  // For a namespace such as urn:a/b/50.2 the piece after the last slash is 50.2. If that piece did
  // not start with a number, stod would throw and the test would fail.
  EXPECT_GT(std::stod(last), 0);
}

// Three failures in turn: no file, an element never closed, and the wrong root element. Each must
// give nothing and log once, hence the count of 3.
TEST_F(AppDescriptorTest, UnreadableDescriptorsGiveNothingAndALogLine) {
  TraceCapture capture;
  EXPECT_FALSE(AppDescriptor::application());  // the temporary install directory has none
  writeFile(tmp.path() / "install" / "assets" / "application.xml", "<application><id>x</id>");
  AppDescriptor::reload();
  EXPECT_FALSE(AppDescriptor::application());
  writeFile(tmp.path() / "install" / "assets" / "application.xml", "<manifest/>");
  AppDescriptor::reload();
  EXPECT_FALSE(AppDescriptor::application());
  EXPECT_EQ(capture.count("application descriptor"), 3u);

  writeFile(tmp.path() / "install" / "assets" / "application.xml",
            "<application xmlns=\"urn:a/b/50.2\"><id>t</id><versionNumber>2.1.0</versionNumber></application>");
  AppDescriptor::reload();
  ASSERT_TRUE(AppDescriptor::application());
  EXPECT_EQ(AppDescriptor::application()->versionNumber, "2.1.0");
  EXPECT_EQ(AppDescriptor::application()->xmlNamespace, "urn:a/b/50.2");
  // A missing name is no error: the descriptor still loads and the field stays empty.
  EXPECT_EQ(AppDescriptor::application()->name, "");
}

TEST_F(AppDescriptorTest, DeviceFactsFollowTheProfile) {
  // On the desktop the texts are the host's own.
  EXPECT_NE(DeviceInfo::os().find("Linux"), std::string::npos);
  EXPECT_EQ(DeviceInfo::manufacturer(), "Desktop Linux");
  EXPECT_EQ(DeviceInfo::manufacturer().find("iOS"), std::string::npos);
  EXPECT_EQ(DeviceInfo::manufacturer().find("Android"), std::string::npos);
  // The profile is switched in place, and the texts asked for next must already follow it.
  DeviceInfo::setProfile(DeviceInfo::Profile::Ios);
  EXPECT_NE(DeviceInfo::manufacturer().find("iOS"), std::string::npos);
  EXPECT_NE(DeviceInfo::os().find("iPhone"), std::string::npos);
  DeviceInfo::setProfile(DeviceInfo::Profile::Android);
  EXPECT_NE(DeviceInfo::manufacturer().find("Android"), std::string::npos);
  EXPECT_EQ(DeviceInfo::os().find("Windows"), std::string::npos);
  DeviceInfo::setScreenResolution(1179, 2556);
  EXPECT_EQ(DeviceInfo::screenResolutionX(), 1179);
  EXPECT_EQ(DeviceInfo::screenResolutionY(), 2556);

  // The encoding, the @ modifier and usually the region are dropped, so fr_FR@euro becomes fr.
  // Chinese keeps its region, giving zh-TW, and C and POSIX name no language, so they fall back to
  // en.
  const std::pair<const char*, const char*> locales[] = {
      {"ja_JP.UTF-8", "ja"}, {"en_US", "en"}, {"zh_TW.UTF-8", "zh-TW"}, {"C", "en"}, {"POSIX", "en"}, {"fr_FR@euro", "fr"}};
  for (const auto& [locale, language] : locales) EXPECT_EQ(DeviceInfo::languageOfLocale(locale), language) << locale;
}

}  // namespace
}  // namespace rt
