// Where the requests go: hosts from the command line over the settings file, and nothing unless
// one of them names a host.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/ServerSettings.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/TempDir.h"
#include "runtime/launch/LaunchOptions.h"

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a load() on the next line reads the whole text. Opening it this way also truncates, so
// a second call for the same folder replaces the settings instead of adding to them.
void writeFile(const std::filesystem::path& dir, const std::string& text) {
  std::ofstream(dir / std::string(ServerSettings::kFileName)) << text;
}

TEST(ServerSettings, NoHostUnlessOneIsGiven) {
  rt::testkit::TempDir dir;
  const ServerSettings s = ServerSettings::load(rt::LaunchOptions{}, dir.path());
  EXPECT_TRUE(s.apiHost.empty());
  EXPECT_TRUE(s.pushHost.empty());
  EXPECT_TRUE(s.caFile.empty());
}

// The file text also exercises the parser: a # line is skipped, and blanks before the name and
// around the equals sign are dropped. Once the option is set it replaces apiHost alone, while
// pushHost still comes from the file, so the two sources are merged field by field.
TEST(ServerSettings, TheCommandLineWinsOverTheFile) {
  rt::testkit::TempDir dir;
  writeFile(dir.path(), "# our servers\napi-host = api.example.test:8443\n  push-host=push.example.test\n");
  rt::LaunchOptions options;
  EXPECT_EQ(ServerSettings::load(options, dir.path()).apiHost, "api.example.test:8443");
  EXPECT_EQ(ServerSettings::load(options, dir.path()).pushHost, "push.example.test");
  options.apiHost = "127.0.0.1:9000";
  const ServerSettings s = ServerSettings::load(options, dir.path());
  EXPECT_EQ(s.apiHost, "127.0.0.1:9000");
  EXPECT_EQ(s.pushHost, "push.example.test");
}

TEST(ServerSettings, TheCaFileGoesToTheHttpLayer) {
  rt::testkit::TempDir dir;
  // load() writes to the process-wide HttpSettings, which outlives this test. The old value is
  // kept and put back at the end, and the check between is an EXPECT, not an ASSERT, so a failure
  // still reaches that last line.
  const std::string before = rt::HttpSettings::get().extraCaFile;
  writeFile(dir.path(), "ca-file = /etc/ours/ca.pem\n");
  ServerSettings::load(rt::LaunchOptions{}, dir.path());
  EXPECT_EQ(rt::HttpSettings::get().extraCaFile, "/etc/ours/ca.pem");
  rt::HttpSettings::get().extraCaFile = before;
}

// A host may carry a port and nothing else: a scheme, user part, path or query makes it invalid.
// The port cases sit just outside the range, 0 and 65536, and a colon with no digits after it is
// refused too. An IPv6 address needs both of its brackets.
TEST(ServerSettings, OnlyHostNamesWithAnOptionalPortAreTaken) {
  struct Case {
    const char* host;
    bool ok;
  };
  const Case cases[] = {
      {"api.example.test", true},       {"api.example.test:443", true}, {"127.0.0.1:8443", true},
      {"[::1]:8443", true},             {"localhost", true},            {"a-b.c", true},
      {"", false},                      {"api.example.test/evil", false}, {"user@api.example.test", false},
      {"https://api.example.test", false}, {"api.example.test:0", false}, {"api.example.test:65536", false},
      {"api.example.test:", false},     {"-api.example.test", false},   {"api..example.test", false},
      {"api.example.test?x=1", false},  {"api example", false},         {"[::1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerSettings::validHost(c.host), c.ok) << c.host;
}

TEST(ServerSettings, ABadLineOrValueIsLoggedAndDropped) {
  rt::testkit::TempDir dir;
  writeFile(dir.path(), "api-host = evil.test/path@x\nthis is no setting\ncolour = blue\npush-host = push.test\n");
  rt::TraceCapture trace;
  const ServerSettings s = ServerSettings::load(rt::LaunchOptions{}, dir.path());
  EXPECT_TRUE(s.apiHost.empty());
  EXPECT_EQ(s.pushHost, "push.test");
  // One warning for each of the first three lines: a host with a path, a line without an equals
  // sign, and an unknown name. The fourth line is still read, so a bad line does not end the
  // parsing.
  EXPECT_EQ(trace.count("[ServerSettings] <WARNING> "), 3u);
}

TEST(ServerSettings, TheAttributionKeyComesFromTheFileAndIsNeverLogged) {
  const std::string key = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  struct Case {
    std::string value;
    bool taken;
  };
  const std::vector<Case> cases = {
      {key, true},
      {"0123456789abcdefghijklmnopqrstuv", false},    // lower case
      {"0123456789ABCDEFGHIJKLMNOPQRSTU", false},     // 31 characters
      {"0123456789ABCDEFGHIJKLMNOPQRSTUVW", false},   // 33
      {"0123456789ABCDEF-HIJKLMNOPQRSTUV", false},    // a sign
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    rt::testkit::TempDir dir;
    writeFile(dir.path(), "attribution-key = " + c.value + "\n");
    rt::TraceCapture trace;
    const ServerSettings s = ServerSettings::load(rt::LaunchOptions{}, dir.path());
    EXPECT_EQ(s.attributionKey, c.taken ? c.value : "");
    EXPECT_EQ(trace.count("[ServerSettings] <WARNING> load() @ attribution-key "), c.taken ? 0u : 1u);
    // Searching for the first 16 characters also catches a key that is logged only in part. It
    // covers the refused values as well, whose warning may name the setting but not show what was
    // in it.
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find(c.value.substr(0, 16)), std::string::npos) << line;
  }
}

}  // namespace
