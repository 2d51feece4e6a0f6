// The game's program, headless on a fresh app storage against the loopback server: the install
// ping it sends at start-up is answered before its 48 frames are over, and only a 2xx answer is
// recorded; the links an input script's taps open show in the trace, without their queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/testing/TempDir.h"
#include "runtime/testing/TestHttpsServer.h"
#include "services/MyDB.h"
#include "support/SavedMap.h"

namespace {

namespace fs = std::filesystem;

const std::string kPing = "/install/kumipa2_install.php";

using kptest::savedMap;

int runGame(const rt::testkit::TestHttpsServer& server, const fs::path& storage, const fs::path& log,
            const std::string& more = "--frames 48") {
  const std::string cmd = "'" + std::string(KP_GAME_BINARY) + "' --headless " + more + " --api-host 127.0.0.1:" +
                          std::to_string(server.port()) + " --ca-file '" + server.certificateFile() + "' --storage '" +
                          storage.string() + "' > '" + log.string() + "' 2>&1";
  return std::system(cmd.c_str());
}

std::vector<std::string> linesWith(const fs::path& log, const std::string& part) {
  std::ifstream in(log);
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(HeadlessPing, AnAnsweredPingIsStoredWithinTheRunAndAnErrorIsNot) {
  rt::testkit::TestHttpsServer server;
  rt::testkit::TempDir dir;
  const std::string day = MyDB::dateLabel(rt::VirtualClock().wallMs());

  server.script(kPing, {.status = 500, .body = "error"});
  ASSERT_EQ(runGame(server, dir.path() / "a", dir.path() / "a.log"), 0);
  ASSERT_EQ(server.requestCount(kPing), 1u);
  EXPECT_NE(server.requestLines(kPing).back().find("&mode=ini&"), std::string::npos);
  rt::ObjectPtr saved = savedMap(dir.path() / "a");
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->has("install"));
  EXPECT_FALSE(saved->has("install_date_label"));
  EXPECT_FALSE(saved->has("active_label"));

  // The next run asks again, and this time the answer is recorded.
  server.script(kPing, {.body = "ok"});
  ASSERT_EQ(runGame(server, dir.path() / "a", dir.path() / "b.log"), 0);
  ASSERT_EQ(server.requestCount(kPing), 2u);
  EXPECT_NE(server.requestLines(kPing).back().find("&mode=ini&"), std::string::npos);
  saved = savedMap(dir.path() / "a");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get("install").toInt(), 1);
  EXPECT_EQ(saved->get("install_date_label").toText(), day);
  EXPECT_EQ(saved->get("active_label").toText(), day);
}

TEST(HeadlessPing, TheLinksTheTitleOpensShowInTheTrace) {
  rt::testkit::TestHttpsServer server;
  rt::testkit::TempDir dir;
  server.script(kPing, {.body = "ok"});
  // Privacy once it shows, then the friend pop-up and its add button once the pop-up has opened.
  std::ofstream(dir.path() / "links.txt") << "70 pointer down 136 972\n71 pointer up 136 972\n"
                                             "75 pointer down 504 972\n76 pointer up 504 972\n"
                                             "95 pointer down 320 598\n96 pointer up 320 598\n";
  const std::string more = "--frames 110 --web-host 127.0.0.1:8080 --input '" + (dir.path() / "links.txt").string() + "'";
  ASSERT_EQ(runGame(server, dir.path() / "a", dir.path() / "a.log", more), 0);
  EXPECT_EQ(linesWith(dir.path() / "a.log", "browser @ recorded"),
            (std::vector<std::string>{"[runtime] browser @ recorded http://127.0.0.1:8080/app_p/privacy.html",
                                      "[runtime] browser @ recorded https://127.0.0.1:" + std::to_string(server.port()) +
                                          "/qm-friend"}));
}

}  // namespace
