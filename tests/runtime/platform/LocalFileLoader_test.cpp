/*
 * Loads files through the event loop and checks what the loader reports and hands out. A load only
 * starts the work; its result comes as a complete or an I/O error event while the loop is pumped,
 * and the fixture's listeners note it in a shared list. The tests clear that list before they use
 * the same loader again.
 */
#include "runtime/platform/LocalFileLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/testing/Pump.h"

namespace rt {
namespace {

class LocalFileLoaderTest : public PlatformTest {
 protected:
  void listen(LocalFileLoader& loader) {
    loader.addEventListener(events::COMPLETE, [this](Event&) { seen.push_back("complete"); });
    loader.addEventListener(events::IO_ERROR, [this](Event& e) {
      seen.push_back("ioError");
      errorText = static_cast<ErrorEvent&>(e).text();
    });
  }
  std::vector<std::string> seen;
  std::string errorText;
};

TEST_F(LocalFileLoaderTest, TextOfTheInstallDirectoryArrivesOnALaterPump) {
  writeFile(tmp.path() / "install" / "textfile" / "stage.txt", "\xEF\xBB\xBFno\tname\r\n1\tクミパ\n");
  Runtime::get().loop().setFrameRate(0);  // loads go on without frames
  LocalFileLoader loader;
  listen(loader);
  loader.loadText(File::install("textfile/stage.txt"));
  EXPECT_TRUE(seen.empty());  // never inside load()
  ASSERT_TRUE(testkit::pumpUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"complete"});
  // Only the three leading bytes go; the tab and both kinds of line ending stay as written.
  EXPECT_EQ(loader.text(), "no\tname\r\n1\tクミパ\n");  // the byte-order mark is not text
  EXPECT_FALSE(loader.loading());
}

TEST_F(LocalFileLoaderTest, MissingFileGivesAnIoErrorAndCloseCancels) {
  LocalFileLoader loader;
  listen(loader);
  loader.loadText(File::install("textfile/rinsetu_9.txt"));
  ASSERT_TRUE(testkit::pumpUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"ioError"});
  EXPECT_NE(errorText.find("rinsetu_9.txt"), std::string::npos);

  seen.clear();
  writeFile(tmp.path() / "install" / "a.txt", "a");
  loader.loadText(File::install("a.txt"));
  // Closed before any pump, so neither event may follow; the loop then runs for a fixed 30 ms to
  // give one the chance.
  loader.close();
  testkit::pumpFor(30);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LocalFileLoaderTest, BytesComeAsTheyAreAndInvalidTextIsRepaired) {
  // The explicit length keeps the leading zero byte, which would otherwise end the literal.
  writeFile(tmp.path() / "storage" / "kumipa2DB_BACKUP.db", std::string("\0\xFF\xC3(", 4));
  LocalFileLoader loader;
  listen(loader);
  loader.loadBytes(File::appStorage("kumipa2DB_BACKUP.db"));
  ASSERT_TRUE(testkit::pumpUntil([&] { return !seen.empty(); }));
  ASSERT_TRUE(loader.bytes());
  EXPECT_EQ(loader.bytes()->data, (std::vector<std::uint8_t>{0x00, 0xFF, 0xC3, '('}));

  seen.clear();
  loader.loadText(File::appStorage("kumipa2DB_BACKUP.db"));
  ASSERT_TRUE(testkit::pumpUntil([&] { return !seen.empty(); }));
  // The two invalid bytes each become the three-byte U+FFFD, while the zero and the bracket stay:
  // 1 + 3 + 3 + 1 = 8 bytes.
  EXPECT_EQ(loader.text(), std::string("\0\xEF\xBF\xBD\xEF\xBF\xBD(", 8));
}

}  // namespace
}  // namespace rt
