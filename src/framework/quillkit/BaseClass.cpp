/*
 * Sends an instance's log text to logLine() with its name and current logger. The lifecycle hooks
 * log through logDebug(), so they stay silent until the debug switch is on; activation and
 * deactivation also set isActive, which nothing here reads.
 */
#include "framework/quillkit/BaseClass.h"

#include <utility>

#include "framework/quillkit/LogLine.h"

BaseClass::BaseClass(std::string name, bool enableDebugLog, IFLogger* logger)
    : name(std::move(name)), isActive(true), isEnabledDebugLog(enableDebugLog), logger(logger) {}

void BaseClass::exit() { logDebug("exit()"); }

void BaseClass::onActivate() {
  logDebug("onActivate()");
  isActive = true;
}

void BaseClass::onDeactivate() {
  logDebug("onDeactivate()");
  isActive = false;
}

// Replaces the former sink for later lines; the old logger is neither told nor deleted.
void BaseClass::setLogger(IFLogger* l) { logger = l; }
void BaseClass::setDebugLogEnabled() { isEnabledDebugLog = true; }
void BaseClass::setDebugLogDisabled() { isEnabledDebugLog = false; }

void BaseClass::logDebug(std::string_view text) const {
  if (isEnabledDebugLog) logLine(LogLevel::Info, name, text, logger);
}

void BaseClass::logInfo(std::string_view text) const { logLine(LogLevel::Info, name, text, logger); }
void BaseClass::logWarning(std::string_view text) const { logLine(LogLevel::Warning, name, text, logger); }
void BaseClass::logError(std::string_view text) const { logLine(LogLevel::Error, name, text, logger); }
