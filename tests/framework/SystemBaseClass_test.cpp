/*
 * Checks how a service built on SystemBaseClass picks up the application object and reads and
 * writes save values through it. The fixture makes a Main and puts an in-memory store in its so,
 * so a value set through a Service shows up in store->data at once and in store->saved after a
 * flush. The case without an application object is a plain TEST, because the fixture would already
 * have made one.
 */
#include "framework/SystemBaseClass.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/MemoryStore.h"
#include "framework/Main.h"
#include "runtime/core/Trace.h"

namespace {

// The using lines make the inherited members public, so the tests can call them directly.
class Service : public SystemBaseClass {
 public:
  using SystemBaseClass::SystemBaseClass;
  using SystemBaseClass::flushDB;
  using SystemBaseClass::getFromDB;
  using SystemBaseClass::setForDB;
  Main* app() const { return main; }
  bool supported() const { return isSupportedPlatform; }
  bool active() const { return isActive; }
};

class SystemBaseClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<MemoryStore>();
    app.so = store;
  }
  Main app;
  std::shared_ptr<MemoryStore> store;
};

TEST(SystemBaseClassWithoutMain, AnObjectBuiltBeforeTheApplicationObjectHoldsNone) {
  Service early("MainShori");
  EXPECT_EQ(early.app(), nullptr);
  EXPECT_EQ(early.getFromDB("ini", -1).toInt(), -1);
  rt::TraceCapture trace;
  early.setForDB("ini", 1, true);  // goes nowhere, says so
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"[MainShori] <ERROR> setForDB() @ セーブストアがありません: ini"});
}

TEST_F(SystemBaseClassTest, TakesTheApplicationObjectAtConstruction) {
  Service s("MyShare");
  EXPECT_EQ(s.app(), &app);
  EXPECT_TRUE(s.supported());
  EXPECT_TRUE(s.active());
}

TEST_F(SystemBaseClassTest, GetFromDBGivesTheDefaultOnlyForNothingOrNull) {
  store->data->set("nullKey", rt::Value::null());
  store->data->set("zero", 0);
  store->data->set("empty", "");
  store->data->set("falseKey", false);
  Service s("Svc");
  struct Case {
    const char* key;
    rt::Value expected;
  };
  const Case cases[] = {
      {"neverWritten", -1}, {"nullKey", -1}, {"zero", 0}, {"empty", ""}, {"falseKey", false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(rt::deepEquals(s.getFromDB(c.key, -1), c.expected, false)) << c.key;
  }
}

TEST_F(SystemBaseClassTest, SetForDBReachesTheFilesOnlyWithAFlush) {
  Service s("Svc");
  s.setForDB("pushFlg", 1);
  EXPECT_EQ(store->data->get("pushFlg").toInt(), 1);
  EXPECT_EQ(store->flushCount, 0);
  EXPECT_FALSE(store->saved->has("pushFlg"));

  s.setForDB("reviewFlg", 1, true);
  EXPECT_EQ(store->flushCount, 1);
  EXPECT_TRUE(store->saved->has("pushFlg")) << "the earlier unflushed change goes out too";
  EXPECT_TRUE(store->saved->has("reviewFlg"));

  // flushDB sets no value of its own, so the count alone shows the write: 1 becomes 2.
  s.flushDB();
  EXPECT_EQ(store->flushCount, 2);
}

TEST_F(SystemBaseClassTest, ExitDropsTheApplicationObject) {
  rt::TraceCapture trace;
  // The capture is already running here, so the single expected line also means that construction
  // traces nothing.
  Service s("Svc", true);
  s.exit();
  EXPECT_EQ(s.app(), nullptr);
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"[Svc] exit()"});
}

}  // namespace
