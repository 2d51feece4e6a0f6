// The one log format of the game: one line per message on the runtime's debug trace,
//   "[" + name + "] " + text                  info (and debug, which looks the same)
//   "[" + name + "] <WARNING> " + text
//   "[" + name + "] <ERROR> " + text
// with no time stamp and nowhere else. Classes that do not derive from the base classes write
// through the static functions under a fixed tag ("Main", "SceneController", ...).
//
// A Log object is a read-only log record (level, time, message, name) for loggers that keep them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Value.h"

class Log {
 public:
  static constexpr std::string_view LEVEL_DEBUG = "loglevel:debug";
  static constexpr std::string_view LEVEL_INFO = "loglevel:info";
  static constexpr std::string_view LEVEL_WARNING = "loglevel:warning";
  static constexpr std::string_view LEVEL_ERROR = "loglevel:error";

  // Never fail, never throw.
  static void logInfo(std::string_view className, std::string_view text);
  static void logWarning(std::string_view className, std::string_view text);
  static void logError(std::string_view className, std::string_view text);

  Log(std::string level, rt::Date time, std::string message, std::optional<std::string> name = std::nullopt);

  const std::string& level() const { return level_; }
  rt::Date time() const { return time_; }
  const std::string& message() const { return message_; }
  const std::optional<std::string>& name() const { return name_; }

 private:
  std::string level_;
  rt::Date time_;
  std::string message_;
  std::optional<std::string> name_;
};
