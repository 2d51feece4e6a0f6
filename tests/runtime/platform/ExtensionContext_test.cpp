#include "runtime/platform/ExtensionContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "runtime/platform/ExtensionError.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/platform/StatusEvent.h"
#include "runtime/testing/Pump.h"

namespace rt {
namespace {

constexpr const char* kId = "kp.test.Echo";

// Answers "Add"(a, b) with a + b, sends "didNow" from inside the call and queues "didLater".
class EchoStandIn : public ExtensionStandIn {
 public:
  Value call(std::string_view name, std::span<const Value> args, ExtensionContext& context) override {
    if (name == "Add") return args[0].toInt() + args[1].toInt();
    if (name == "Events") {
      // One event goes out at once and two are queued, so a listener has seen exactly one when the
      // call returns and three after pumping.
      context.dispatchStatus("didNow", "AdUnitID:now");
      context.queueStatus("didLater", "AdUnitID:later, ErrorCode:-1");
      context.queueStatus("didLast", "");
      return Value();
    }
    throw ExtensionError("no function " + std::string(name));
  }
  void dispose() override { ++disposals; }
  // Static because the registry's factory makes the instances and a test holds only the context;
  // the count runs on between tests, so whoever checks it sets it to 0 first.
  static inline int disposals = 0;
};

class ExtensionContextTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The descriptor text given here is what descriptorVersion() answers from while the install
    // directory has no file for this id.
    ExtensionRegistry::add(kId, [](std::string_view) { return std::make_unique<EchoStandIn>(); },
                           "<extension><id>kp.test.Echo</id><versionNumber>3.2.1</versionNumber></extension>");
  }
  void TearDown() override {
    ExtensionRegistry::clear();
    PlatformTest::TearDown();
  }
};

TEST_F(ExtensionContextTest, CallsAnswerAndStatusEventsArriveNowOrOnALaterPump) {
  ASSERT_TRUE(ExtensionContext::isSupported(kId));
  auto ctx = ExtensionContext::createExtensionContext(kId);
  EXPECT_EQ(ctx->call("Add", 2, 40).toInt(), 42);
  EXPECT_THROW(ctx->call("Missing"), ExtensionError);

  std::vector<std::string> seen;
  ctx->addEventListener(events::STATUS, [&](Event& e) {
    auto& s = static_cast<StatusEvent&>(e);
    seen.push_back(s.code() + "|" + s.level());
  });
  ctx->call("Events");
  EXPECT_EQ(seen, std::vector<std::string>{"didNow|AdUnitID:now"});  // the queued ones wait for a pump
  ASSERT_TRUE(testkit::pumpUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen[1], "didLater|AdUnitID:later, ErrorCode:-1");
  EXPECT_EQ(seen[2], "didLast|");
}

TEST_F(ExtensionContextTest, DisposeEndsCallsAndEvents) {
  EchoStandIn::disposals = 0;
  auto ctx = ExtensionContext::createExtensionContext(kId);
  int events = 0;
  // Releasing the context from inside its first queued event stops the rest.
  ctx->addEventListener(events::STATUS, [&](Event& e) {
    ++events;
    // Drops the test's only handle while the context is still delivering to this very listener, so
    // delivery must survive losing its owner.
    if (static_cast<StatusEvent&>(e).code() == "didLater") ctx.reset();
  });
  ctx->call("Events");
  // An event that must not come can't be waited for, so the loop is pumped for a fixed time.
  testkit::pumpFor(50);
  // didNow inside the call and didLater from the pump make 2; didLast, queued behind them, is
  // dropped with the context.
  EXPECT_EQ(events, 2);
  EXPECT_FALSE(ctx);
  EXPECT_EQ(EchoStandIn::disposals, 1);

  auto other = ExtensionContext::createExtensionContext(kId);
  other->dispose();
  EXPECT_TRUE(other->disposed());
  EXPECT_THROW(other->call("Add", 1, 2), ExtensionError);
}

TEST_F(ExtensionContextTest, UnknownExtensionsAreNotSupported) {
  EXPECT_FALSE(ExtensionContext::isSupported("kp.test.Nothing"));
  EXPECT_THROW(ExtensionContext::createExtensionContext("kp.test.Nothing"), ExtensionError);
  EXPECT_THROW(ExtensionContext::descriptorVersion("kp.test.Nothing"), ExtensionError);
}

TEST_F(ExtensionContextTest, DescriptorComesFromTheInstallDirectoryOrTheStandIn) {
  EXPECT_EQ(ExtensionContext::descriptorVersion(kId), "3.2.1");
  const auto file = tmp.path() / "install" / "extensions" / kId / "META-INF" / "extension.xml";
  writeFile(file, "<?xml version=\"1.0\"?>\n<extension xmlns=\"urn:x/3.0\">\n<versionNumber>4.0.0</versionNumber>\n</extension>\n");
  EXPECT_EQ(ExtensionContext::descriptorVersion(kId), "4.0.0");
  EXPECT_NE(ExtensionContext::descriptorText(kId).find("<versionNumber>4.0.0</versionNumber>"), std::string::npos);
  writeFile(file, "<extension><versionNumber>4.0");
  EXPECT_THROW(ExtensionContext::descriptorVersion(kId), ExtensionError);  // not XML
  writeFile(file, "<extension><id>x</id></extension>");
  EXPECT_THROW(ExtensionContext::descriptorVersion(kId), ExtensionError);  // no version
  EXPECT_THROW(ExtensionContext::descriptorText("../escape"), ExtensionError);
}

}  // namespace
}  // namespace rt
