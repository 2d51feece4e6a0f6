#include "framework/quillkit/BaseClass.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/quillkit/Log.h"
#include "runtime/core/Trace.h"

namespace {

// Opens the protected surface of the base for the tests.
class Service : public BaseClass {
 public:
  using BaseClass::BaseClass;
  using BaseClass::logDebug;
  using BaseClass::logError;
  using BaseClass::logInfo;
  using BaseClass::logWarning;
  bool active() const { return isActive; }
};

// Keeps calls as flat text in arrival order, so a single vector comparison checks method, message,
// name, count and order.
class RecordingLogger : public IFLogger {
 public:
  // The general entry point gets its own "log" prefix. No expected list holds such an entry, so a
  // message routed here instead of to its level's method fails the comparison.
  void log(std::string_view level, std::string_view message, std::optional<std::string_view> name) override {
    calls.push_back("log " + std::string(message));
  }
  void debug(std::string_view message, std::optional<std::string_view> name) override { add("debug", message, name); }
  void info(std::string_view message, std::optional<std::string_view> name) override { add("info", message, name); }
  void warning(std::string_view message, std::optional<std::string_view> name) override {
    add("warning", message, name);
  }
  void error(std::string_view message, std::optional<std::string_view> name) override { add("error", message, name); }

  std::vector<std::string> calls;

 private:
  // A missing name is written as "-": error("e") without a name gives "error e / -", which differs
  // from the "error e / MyShare" the tests expect.
  void add(const char* kind, std::string_view message, std::optional<std::string_view> name) {
    calls.push_back(std::string(kind) + " " + std::string(message) + " / " + std::string(name.value_or("-")));
  }
};

// Only warning() throws; the other levels still record.
class ThrowingLogger : public RecordingLogger {
 public:
  void warning(std::string_view, std::optional<std::string_view>) override { throw std::runtime_error("sink down"); }
};

TEST(Log, OneLinePerMessageInTheGameFormat) {
  rt::TraceCapture trace;
  Log::logInfo("Main", "appStartCallback() @ アプリ起動。");
  Log::logWarning("MyShare", "share() @ 未対応");
  Log::logError("MyDB", "_install() @ 失敗");
  // An empty message still makes a line, the tag followed by one blank.
  Log::logInfo("Empty", "");
  const std::vector<std::string> expected = {
      "[Main] appStartCallback() @ アプリ起動。",
      "[MyShare] <WARNING> share() @ 未対応",
      "[MyDB] <ERROR> _install() @ 失敗",
      "[Empty] ",
  };
  EXPECT_EQ(trace.lines(), expected);
}

TEST(Log, RecordKeepsWhatItWasGiven) {
  const Log withName(std::string(Log::LEVEL_WARNING), rt::Date{1500}, "m", "Svc");
  EXPECT_EQ(withName.level(), "loglevel:warning");
  EXPECT_EQ(withName.time(), rt::Date{1500});
  EXPECT_EQ(withName.message(), "m");
  EXPECT_EQ(withName.name(), "Svc");
  // Without a name argument the optional stays unset, which differs from an empty name.
  EXPECT_FALSE(Log(std::string(Log::LEVEL_INFO), rt::Date{}, "m").name().has_value());
}

TEST(BaseClass, DebugSwitchOffWritesNothingAndCallsNoLogger) {
  rt::TraceCapture trace;
  RecordingLogger logger;
  // The logger is declared before the service that holds its pointer, so it is destroyed after it.
  Service s("Svc", false, &logger);
  s.logDebug("quiet() @ x");
  s.exit();
  s.onDeactivate();
  EXPECT_FALSE(s.active());
  s.onActivate();
  EXPECT_TRUE(s.active());
  EXPECT_TRUE(trace.lines().empty());
  EXPECT_TRUE(logger.calls.empty());
}

TEST(BaseClass, DebugSwitchOnLogsTheHooksLikeInfoLines) {
  rt::TraceCapture trace;
  RecordingLogger logger;
  Service s("Svc", true, &logger);
  s.onDeactivate();
  s.onActivate();
  s.exit();
  EXPECT_TRUE(s.active()) << "exit leaves the flag alone";
  const std::vector<std::string> lines = {"[Svc] onDeactivate()", "[Svc] onActivate()", "[Svc] exit()"};
  EXPECT_EQ(trace.lines(), lines);
  const std::vector<std::string> calls = {"info onDeactivate() / Svc", "info onActivate() / Svc",
                                          "info exit() / Svc"};
  EXPECT_EQ(logger.calls, calls);

  // Drops the three hook lines, so the last check sees only what follows: "x" is logged with the
  // switch off and vanishes, "y" appears.
  trace.clear();
  s.setDebugLogDisabled();
  s.logDebug("x");
  s.setDebugLogEnabled();
  s.logDebug("y");
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"[Svc] y"});
}

TEST(BaseClass, EachLevelGoesToTraceAndToTheMatchingLoggerCall) {
  rt::TraceCapture trace;
  RecordingLogger logger;
  Service s("MyShare");
  s.logInfo("before");  // no logger yet: trace only
  s.setLogger(&logger);
  s.logInfo("i");
  s.logWarning("w");
  s.logError("e");
  // A null logger detaches the sink: "after" reaches the trace but adds no fourth call.
  s.setLogger(nullptr);
  s.logError("after");
  const std::vector<std::string> lines = {"[MyShare] before", "[MyShare] i", "[MyShare] <WARNING> w",
                                          "[MyShare] <ERROR> e", "[MyShare] <ERROR> after"};
  EXPECT_EQ(trace.lines(), lines);
  const std::vector<std::string> calls = {"info i / MyShare", "warning w / MyShare", "error e / MyShare"};
  EXPECT_EQ(logger.calls, calls);
}

TEST(BaseClass, ALoggerThatThrowsDoesNotBreakLogging) {
  rt::TraceCapture trace;
  ThrowingLogger logger;
  Service s("Svc", false, &logger);
  // The trace line must be there although the sink threw, so a broken logger costs only its own
  // copy of the message.
  EXPECT_NO_THROW(s.logWarning("w"));
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"[Svc] <WARNING> w"});
}

}  // namespace
