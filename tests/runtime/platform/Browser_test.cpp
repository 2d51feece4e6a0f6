/*
 * Checks which addresses the browser layer agrees to open, how an accepted one reaches the
 * desktop's opener, and how the clipboard hands over to a backend. In record mode an accepted
 * address only lands in a list the test can count, while system mode starts a program found on
 * PATH. The mode, scheme list, record and backend are set through static calls and outlive a test,
 * so the fixture puts them back after each one.
 */
#include "runtime/platform/Browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "PlatformFixture.h"
#include "runtime/platform/Clipboard.h"
#include "runtime/testing/Pump.h"

namespace rt {
namespace {

class BrowserTest : public PlatformTest {
 protected:
  void TearDown() override {
    Browser::setMode(Browser::Mode::Record);
    Browser::setAppSchemes({});
    Browser::clearRecorded();
    // Empty functions take the backend out: its lambdas refer to a local string of the clipboard
    // test, which is gone by now.
    Clipboard::setBackend({}, {});
    PlatformTest::TearDown();
  }
};

TEST_F(BrowserTest, OnlyWebAddressesAndTheGamesAppSchemesOpen) {
  // One scheme is registered in capitals and matched below by a lower-case address, so case must
  // not count.
  Browser::setAppSchemes({"qm-kumipa2", "LINE"});
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://api.example.invalid/api_v1/review.php?app_id=126", true},
      {"http://www.example.invalid/app_p/privacy.html", true},
      {"HTTPS://example.invalid/", true},
      {"line://nv/chat", true},
      {"qm-kumipa2://open", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:///no-host", false},
      {"https://example.invalid/a b", false},     // one address, no blanks
      {"https://example.invalid/\n--help", false},
      {"-https://example.invalid/", false},        // would read as an option
      {"", false},
  };
  for (const auto& c : cases) {
    // Starting from an empty record makes the count below 0 or 1 for this address alone.
    Browser::clearRecorded();
    EXPECT_EQ(Browser::openUrl(c.url), c.opens) << c.url;
    EXPECT_EQ(Browser::recorded().size(), c.opens ? 1u : 0u) << c.url;
  }
}

TEST_F(BrowserTest, SystemOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  // A stand-in xdg-open first on PATH writes down what it was given.
  const auto bin = tmp.path() / "bin";
  const auto out = tmp.path() / "args.txt";
  // The script writes a .part file and renames it, so the wait for args.txt can't see it half
  // written.
  writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out.string() + ".part'\nmv '" +
                                  out.string() + ".part' '" + out.string() + "'\n");
  ::chmod((bin / "xdg-open").c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  Browser::setMode(Browser::Mode::System);
  const std::string url = "https://example.invalid/p?x=$(touch%20pwned)&y=`id`;z='q'";
  const bool opened = Browser::openUrl(url);
  const bool arrived = testkit::pumpUntil([&] { return std::filesystem::exists(out); });
  ::setenv("PATH", oldPath.c_str(), 1);
  // Checked only after PATH is back: a failing ASSERT leaves the test at once and would pass the
  // changed PATH on.
  ASSERT_TRUE(opened);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(readFile(out), "1\n" + url + "\n");
  EXPECT_TRUE(Browser::recorded().empty());
}

TEST_F(BrowserTest, ClipboardKeepsTextUntilABackendTakesOver) {
  Clipboard::setText("クミパ.ラグーン\nアプリ→");
  EXPECT_EQ(Clipboard::text(), "クミパ.ラグーン\nアプリ→");
  std::string system;
  // The added "!" proves that text() asks the backend and does not answer from a kept copy.
  Clipboard::setBackend([&](const std::string& t) { system = t; }, [&] { return system + "!"; });
  Clipboard::setText("share");
  EXPECT_EQ(system, "share");
  EXPECT_EQ(Clipboard::text(), "share!");
}

}  // namespace
}  // namespace rt
