/*
 * Builds every tagged line in one place and hands it to the runtime's debug trace; the three
 * static functions differ only in the mark they put before the text.
 */
#include "framework/quillkit/Log.h"

#include <utility>

#include "runtime/core/Trace.h"

namespace {

void writeLine(std::string_view className, std::string_view mark, std::string_view text) {
  std::string line;
  // The 3 counts "[" and "] ", so the appends below need no further allocation.
  line.reserve(className.size() + mark.size() + text.size() + 3);
  line += '[';
  line += className;
  line += "] ";
  line += mark;
  line += text;
  rt::trace(line);
}

}  // namespace

void Log::logInfo(std::string_view className, std::string_view text) { writeLine(className, "", text); }

void Log::logWarning(std::string_view className, std::string_view text) {
  writeLine(className, "<WARNING> ", text);
}

void Log::logError(std::string_view className, std::string_view text) {
  writeLine(className, "<ERROR> ", text);
}

Log::Log(std::string level, rt::Date time, std::string message, std::optional<std::string> name)
    : level_(std::move(level)), time_(time), message_(std::move(message)), name_(std::move(name)) {}
