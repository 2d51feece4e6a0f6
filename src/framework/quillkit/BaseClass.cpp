#include "framework/quillkit/BaseClass.h"

#include <utility>

#include "framework/quillkit/Log.h"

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

void BaseClass::setLogger(IFLogger* l) { logger = l; }
void BaseClass::setDebugLogEnabled() { isEnabledDebugLog = true; }
void BaseClass::setDebugLogDisabled() { isEnabledDebugLog = false; }

namespace {

// Logging never throws, whatever a logger does.
template <typename Call>
void toLogger(IFLogger* logger, Call call) {
  if (!logger) return;
  try {
    call(*logger);
  } catch (...) {
  }
}

}  // namespace

void BaseClass::logDebug(std::string_view text) const {
  if (!isEnabledDebugLog) return;
  Log::logInfo(name, text);
  toLogger(logger, [&](IFLogger& l) { l.info(text, name); });
}

void BaseClass::logInfo(std::string_view text) const {
  Log::logInfo(name, text);
  toLogger(logger, [&](IFLogger& l) { l.info(text, name); });
}

void BaseClass::logWarning(std::string_view text) const {
  Log::logWarning(name, text);
  toLogger(logger, [&](IFLogger& l) { l.warning(text, name); });
}

void BaseClass::logError(std::string_view text) const {
  Log::logError(name, text);
  toLogger(logger, [&](IFLogger& l) { l.error(text, name); });
}
