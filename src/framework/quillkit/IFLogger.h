// A second sink for log lines, beside the debug trace. The base classes hold one (not owned)
// when a caller sets it; none is set by default and nothing in the game installs one.
#pragma once

#include <optional>
#include <string_view>

class IFLogger {
 public:
  virtual ~IFLogger() = default;

  // A raw entry: a level (one of the LEVEL_ constants of Log), the message and the name of the
  // instance that wrote it.
  virtual void log(std::string_view level, std::string_view message,
                   std::optional<std::string_view> name = std::nullopt) = 0;
  virtual void debug(std::string_view message, std::optional<std::string_view> name = std::nullopt) = 0;
  virtual void info(std::string_view message, std::optional<std::string_view> name = std::nullopt) = 0;
  virtual void warning(std::string_view message, std::optional<std::string_view> name = std::nullopt) = 0;
  virtual void error(std::string_view message, std::optional<std::string_view> name = std::nullopt) = 0;
};
