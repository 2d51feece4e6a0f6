// The game's command line: every option, and the mistakes it must refuse with a clear message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/launch/LaunchOptions.h"

using rt::LaunchOptions;

namespace {
// Puts a program name in front, because parse expects the arguments as main receives them. The
// vector is taken by value, so the insertion leaves the caller's list alone.
bool parse(std::vector<const char*> args, LaunchOptions& out, std::string& error) {
  args.insert(args.begin(), "kumipa2");
  return LaunchOptions::parse(static_cast<int>(args.size()), args.data(), out, error);
}
}  // namespace

// Values are given both as a separate argument and after an equals sign, and both spellings must
// work. A repeated --screenshot-at adds to the list in the order given.
TEST(LaunchOptions, ReadsEveryOption) {
  LaunchOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--frames", "48", "--screenshot", "a.png", "--screenshot-at", "3:b.png",
                     "--screenshot-at=10:dir/c:d.png", "--input", "in.txt", "--storage", "/tmp/s",
                     "--api-host", "127.0.0.1:8443", "--push-host=push.example", "--ca-file", "ca.pem",
                     "--picture-budget", "96"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 48u);
  EXPECT_EQ(o.screenshot, "a.png");
  ASSERT_EQ(o.screenshotsAt.size(), 2u);
  EXPECT_EQ(o.screenshotsAt[0].frame, 3u);
  EXPECT_EQ(o.screenshotsAt[1].file, "dir/c:d.png") << "only the first colon splits";
  EXPECT_EQ(o.inputScript, "in.txt");
  EXPECT_EQ(o.storageDir, "/tmp/s");
  EXPECT_EQ(o.apiHost, "127.0.0.1:8443");
  EXPECT_EQ(o.pushHost, "push.example");
  EXPECT_EQ(o.caFile, "ca.pem");
  EXPECT_EQ(o.pictureBudgetMb, 96u);
  // The same object is parsed into again on purpose: the budget of 96 from the first call must go
  // back to its default and not linger.
  ASSERT_TRUE(parse({"--help"}, o, error));
  EXPECT_EQ(o.pictureBudgetMb, 160u) << "the default budget";
  EXPECT_TRUE(o.help);
}

// Each case must fail and also say why, so the message is searched for a fragment that fits the
// mistake. Ports 0 and 99999 lie outside 1 to 65535, frame 0 is refused because frames count from
// 1, and "4:" has no file. The huge budget is all digits, so checking for digits alone would let
// it through.
TEST(LaunchOptions, RefusesMistakes) {
  struct Case {
    std::vector<const char*> args;
    const char* inMessage;
  } cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "whole number"},
      {{"--frames", "-1"}, "whole number"},
      {{"--screenshot-at", "0:a.png"}, "FRAME:FILE"},
      {{"--screenshot-at", "a.png"}, "FRAME:FILE"},
      {{"--screenshot-at", "4:"}, "FRAME:FILE"},
      {{"--api-host", "host:0"}, "HOST:PORT"},
      {{"--api-host", "host:99999"}, "HOST:PORT"},
      {{"--api-host", "ho st"}, "HOST:PORT"},
      {{"--push-host", "a/b"}, "HOST:PORT"},
      {{"--storage="}, "needs a value"},
      {{"--record", "r.txt", "--headless"}, "cannot go with --headless"},
      {{"--picture-budget", "lots"}, "megabytes"},
      {{"--picture-budget", "99999999999"}, "megabytes"},
      {{"--fullscreen"}, "unknown option"},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.inMessage), std::string::npos) << c.args[0] << ": " << error;
  }
}

// The variable belongs to the whole process, so its value is copied before the first setenv, which
// may invalidate the pointer from getenv.
TEST(LaunchOptions, StorageDefaultsUnderTheXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(LaunchOptions::defaultStorageDir(), "/tmp/xdg/kumipa2");
  // A relative path does not count as a data home, so the default falls back to the directory
  // under .local/share.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_NE(LaunchOptions::defaultStorageDir().find("/.local/share/kumipa2"), std::string::npos);
  // An unset variable is not the same as an empty one, so it is removed again if it was missing at
  // the start.
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}
