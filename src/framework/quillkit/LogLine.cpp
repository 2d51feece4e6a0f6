/*
 * Sends one line to the game log first and then to the optional logger.
 */
#include "framework/quillkit/LogLine.h"

#include "framework/quillkit/Log.h"

void logLine(LogLevel level, std::string_view tag, std::string_view text, IFLogger* logger) {
  switch (level) {
    case LogLevel::Info: Log::logInfo(tag, text); break;
    case LogLevel::Warning: Log::logWarning(tag, text); break;
    case LogLevel::Error: Log::logError(tag, text); break;
  }
  if (!logger) return;
  // The game log already has the line, so an exception from the logger is dropped here and cannot
  // reach the caller.
  try {
    switch (level) {
      case LogLevel::Info: logger->info(text, tag); break;
      case LogLevel::Warning: logger->warning(text, tag); break;
      case LogLevel::Error: logger->error(text, tag); break;
    }
  } catch (...) {
  }
}
