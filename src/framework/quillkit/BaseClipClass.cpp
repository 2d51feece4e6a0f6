/*
 * Gives a movie clip tagged logging, a debug switch and lifecycle hooks. Log calls end in
 * logLine() with the clip's name and the current logger, and the hooks go through logDebug(), so
 * they write only while the switch is on.
 */
#include "framework/quillkit/BaseClipClass.h"

#include <utility>

#include "framework/quillkit/LogLine.h"

BaseClipClass::BaseClipClass(std::string name, bool enableDebugLog, IFLogger* logger)
    : isEnabledDebugLog(enableDebugLog), logger(logger) {
  // The name lives in the clip itself, not in a field of this class, so it is set through the
  // setter.
  setName(std::move(name));
}

BaseClipClass::BaseClipClass(std::shared_ptr<const rt::ArtSymbol> symbol, std::string name, bool enableDebugLog,
                             IFLogger* logger)
    : rt::MovieClip(std::move(symbol)), isEnabledDebugLog(enableDebugLog), logger(logger) {
  setName(std::move(name));
}

void BaseClipClass::exit() { logDebug("exit()"); }

void BaseClipClass::onActivate() {
  logDebug("onActivate()");
  isActive = true;
}

void BaseClipClass::onDeactivate() {
  logDebug("onDeactivate()");
  isActive = false;
}

void BaseClipClass::setLogger(IFLogger* l) { logger = l; }
void BaseClipClass::setDebugLogEnabled() { isEnabledDebugLog = true; }
void BaseClipClass::setDebugLogDisabled() { isEnabledDebugLog = false; }

void BaseClipClass::logDebug(std::string_view text) const {
  // The name is read at each call, so renaming the clip changes the tag of later lines.
  if (isEnabledDebugLog) logLine(LogLevel::Info, name(), text, logger);
}

void BaseClipClass::logInfo(std::string_view text) const { logLine(LogLevel::Info, name(), text, logger); }
void BaseClipClass::logWarning(std::string_view text) const { logLine(LogLevel::Warning, name(), text, logger); }
void BaseClipClass::logError(std::string_view text) const { logLine(LogLevel::Error, name(), text, logger); }
