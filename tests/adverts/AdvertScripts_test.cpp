// The committed input scripts of the adverts (scripts/*.txt, written from the README's positions),
// each played by the game's binary headless on a fresh folder against the loopback API host that
// answers the ad unit ids: the hint's rewarded video watched to the end, the static interstitial
// after a minute alone on the stage select, and the one a return from the background brings. What
// happened is read from the run's log and from the pictures its screenshot lines wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/render/PngCodec.h"
#include "runtime/testing/TempDir.h"
#include "runtime/testing/TestHttpsServer.h"
#include "support/FrameDiff.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* script;
  std::vector<std::string> logLines;  // in this order
  // Pairs of the run's screenshots that must be far apart (a share of their pixels), and why.
  struct Apart {
    const char* before;
    const char* after;
    double share;
    const char* why;
  };
  std::vector<Apart> apart;
};

TEST(AdvertScripts, TheBinaryPlaysEachScriptToItsAdvertAndBack) {
  const Case cases[] = {
      {"hint_video",
       {"リワード再生開始。Event:Hint", "VIDEO AD START", "アプリ中断。", "リワード終了。Result: finished", "アプリ復帰。",
        "イベント送信完了 @ Event: RV-Hint"},
       {{"hint_video", "hint_part", 0.9, "the video covered the whole screen"},
        {"hint_part", "hint_ghost", 0.3, "the hint's OK closed its pop-up"}}},
      {"idle_interstitial",
       {"静止インステを表示します。区分: Houchi", "静止インステを閉じます。", "静止インステ終了。 区分: Houchi"},
       {{"idle_interstitial", "idle_closed", 0.9, "the overlay dimmed the whole stage select"}}},
      {"resume_interstitial",
       {"アプリ中断。", "アプリ復帰。", "静止インステを表示します。区分: Chudan", "静止インステ終了。 区分: Chudan"},
       {{"resume_interstitial", "resume_closed", 0.9, "the overlay dimmed the whole stage select"}}},
  };
  rt::testkit::TestHttpsServer server;
  server.script("/api_v1/get_max.php", {.body = "max_re_and=RV1&max_in_and=IS1&max_ban_and=BN1&max_rec_and=MR1"});
  server.script("/install/kumipa2_install.php", {.body = "OK"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    rt::testkit::TempDir dir;
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + KP_GAME_BINARY +
                            "' --headless --storage store --api-host 127.0.0.1:" + std::to_string(server.port()) +
                            " --ca-file '" + server.certificateFile() + "' --input '" + KP_TEST_DIR + "/scripts/" +
                            c.script + ".txt' > log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::ifstream log(dir.path() / "log.txt");
    std::size_t next = 0;
    for (std::string line; next < c.logLines.size() && std::getline(log, line);) {
      if (line.find(c.logLines[next]) != std::string::npos) ++next;
    }
    EXPECT_EQ(next, c.logLines.size()) << "missing, or out of order: " << c.logLines.at(std::min(next, c.logLines.size() - 1));

    for (const Case::Apart& a : c.apart) {
      const auto before = rt::PngCodec::load((dir.path() / (std::string(a.before) + ".png")).string());
      const auto after = rt::PngCodec::load((dir.path() / (std::string(a.after) + ".png")).string());
      ASSERT_TRUE(before && after) << a.before << ", " << a.after;
      EXPECT_GT(framediff::share(*before, *after), a.share) << a.why;
    }
  }
}

}  // namespace
