#include "runtime/platform/SharedObject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <stdexcept>

#include "PlatformFixture.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/FileError.h"
#include "support/KilledChild.h"

namespace rt {
namespace {

class SharedObjectTest : public PlatformTest {
 protected:
  void TearDown() override {
    SharedObject::setForcePending(false);
    PlatformTest::TearDown();
  }
};

TEST_F(SharedObjectTest, MapSurvivesOnlyWhatWasFlushed) {
  {
    auto so = SharedObject::getLocal("kumipa2_seco");
    EXPECT_EQ(so, SharedObject::getLocal("kumipa2_seco"));  // one object per name while held
    EXPECT_TRUE(so->data()->empty());
    EXPECT_EQ(so->size(), 0u);
    so->data()->set("savelastIterator", 3);
    so->data()->set("list", Value(Array::make({1, "二"})));
    EXPECT_GT(so->size(), 0u);
    EXPECT_EQ(so->flush(), FlushStatus::Written);
    EXPECT_NEAR(so->file().modificationDate().ms, wallTime(), 60'000);  // the store probes the date
    so->data()->set("unsaved", true);  // never written: nothing saves by itself
  }
  auto again = SharedObject::getLocal("kumipa2_seco");
  EXPECT_EQ(again->data()->get("savelastIterator").toInt(), 3);
  EXPECT_EQ(again->data()->get("list")[1].toText(), "二");
  EXPECT_FALSE(again->data()->has("unsaved"));

  again->clear();
  EXPECT_EQ(again->size(), 0u);
  EXPECT_FALSE(again->file().exists());  // cleared objects leave the disk
  again.reset();
  EXPECT_TRUE(SharedObject::getLocal("kumipa2_seco")->data()->empty());
}

TEST_F(SharedObjectTest, ForcedPendingWritesNothing) {
  auto so = SharedObject::getLocal("kumipa2");
  so->data()->set("a", 1);
  ASSERT_EQ(so->flush(), FlushStatus::Written);
  SharedObject::setForcePending(true);
  so->data()->set("a", 2);
  EXPECT_EQ(so->flush(), FlushStatus::Pending);
  so.reset();
  EXPECT_EQ(SharedObject::getLocal("kumipa2")->data()->get("a").toInt(), 1);
}

TEST_F(SharedObjectTest, StorageFailuresAreToldApart) {
  // A damaged file: the object starts empty, the bytes are kept aside and the log says so.
  auto folder = tmp.path() / "storage" / "shared-objects";
  writeFile(folder / "broken.amf", std::string("\x0A\x0B\x01\x03zz", 6));
  {
    TraceCapture capture;
    auto so = SharedObject::getLocal("broken");
    EXPECT_TRUE(so->data()->empty());
    EXPECT_TRUE(capture.contains("broken was damaged"));
  }
  EXPECT_EQ(readFile(folder / "broken.amf.bad"), std::string("\x0A\x0B\x01\x03zz", 6));

  // A value that is not a map is damage too.
  writeFile(folder / "text.amf", std::string("\x06\x05hi", 4));
  {
    TraceCapture capture;
    EXPECT_TRUE(SharedObject::getLocal("text")->data()->empty());
  }

  // A file that cannot be read at all is a storage failure the caller must hear of.
  std::filesystem::create_directories(folder / "unreadable.amf");
  EXPECT_THROW(SharedObject::getLocal("unreadable"), FileError);

  // A flush that cannot write answers Failed, with its cause for the caller's line and none of
  // its own.
  auto so = SharedObject::getLocal("blocked");
  so->data()->set("a", 1);
  std::filesystem::create_directories(folder / "blocked.amf.tmp" / "x");  // the temporary file's place is taken
  TraceCapture capture;
  EXPECT_EQ(so->flush(), FlushStatus::Failed);
  EXPECT_NE(so->failure().find("blocked.amf.tmp"), std::string::npos) << so->failure();
  std::filesystem::remove_all(folder / "blocked.amf.tmp");
  so->data()->set("self", Value(so->data()));  // a map that holds itself cannot be stored
  EXPECT_EQ(so->flush(), FlushStatus::Failed);
  EXPECT_NE(so->failure().find("cannot be encoded"), std::string::npos) << so->failure();
  EXPECT_TRUE(capture.lines().empty());
  so->data()->clear();
  EXPECT_EQ(so->flush(), FlushStatus::Written);
  EXPECT_TRUE(so->failure().empty());

  for (const char* bad : {"", "../up", "a/b", ".hidden", "a b", "名前"}) {
    EXPECT_THROW(SharedObject::getLocal(bad), std::invalid_argument) << bad;
  }
}

// A child flushes a growing map in a loop and reports each flush that answered Written; it is
// killed at a random moment. Afterwards the object must read back as a map at least as new as the
// last reported flush, and whole: every flush writes `n` and exactly n items.
TEST_F(SharedObjectTest, KilledInTheMiddleOfFlushingNeverLeavesGarbage) {
  std::mt19937 random(20260101);
  std::uniform_int_distribution<int> killAfterUs(0, 12000);
  int lastSeen = 0;
  int writtenTotal = 0;
  for (int round = 0; round < 200; ++round) {
    const auto delay = std::chrono::microseconds(killAfterUs(random));
    const kptest::KilledChild killed = kptest::killAfter(delay, [](int fd) {
      auto so = SharedObject::getLocal("crash");
      Value items = so->data()->get("items");
      if (!items.isArray()) items = Value(Array::make());
      so->data()->set("items", items);
      const auto start = std::chrono::steady_clock::now();
      for (int n = so->data()->get("n").toInt() + 1; std::chrono::steady_clock::now() - start < std::chrono::seconds(10); ++n) {
        items.array()->push("item-" + std::to_string(n - 1));
        so->data()->set("n", n);
        if (so->flush() == FlushStatus::Written && ::write(fd, &n, sizeof n) != sizeof n) break;
      }
    });
    ASSERT_TRUE(killed.bySigkill) << "round " << round << ": " << killed.ending;
    int acknowledged = lastSeen;
    for (const int n : killed.records<int>()) {
      acknowledged = n;
      ++writtenTotal;
    }

    auto so = SharedObject::getLocal("crash");
    const ObjectPtr& data = so->data();
    const int stored = data->get("n").toInt();
    ASSERT_GE(stored, acknowledged) << "round " << round << ": a written flush was lost";
    ASSERT_GE(stored, lastSeen) << "round " << round << ": the map went back in time";
    if (stored > 0) {
      const Value items = data->get("items");
      ASSERT_TRUE(items.isArray()) << "round " << round;
      ASSERT_EQ(items.array()->length(), static_cast<std::size_t>(stored)) << "round " << round;
      ASSERT_EQ(items[stored - 1].toText(), "item-" + std::to_string(stored - 1)) << "round " << round;
    }
    lastSeen = stored;
  }
  EXPECT_GT(writtenTotal, 0) << "no child ever got to flush: the test tested nothing";
  RecordProperty("flushes_written", writtenTotal);
}

}  // namespace
}  // namespace rt
