#include "framework/quillkit/BaseClipClass.h"

#include <utility>

#include "framework/quillkit/Log.h"

BaseClipClass::BaseClipClass(std::string name, bool enableDebugLog, IFLogger* logger)
    : isEnabledDebugLog(enableDebugLog), logger(logger) {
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

void BaseClipClass::logDebug(std::string_view text) const {
  if (!isEnabledDebugLog) return;
  Log::logInfo(name(), text);
  toLogger(logger, [&](IFLogger& l) { l.info(text, name()); });
}

void BaseClipClass::logInfo(std::string_view text) const {
  Log::logInfo(name(), text);
  toLogger(logger, [&](IFLogger& l) { l.info(text, name()); });
}

void BaseClipClass::logWarning(std::string_view text) const {
  Log::logWarning(name(), text);
  toLogger(logger, [&](IFLogger& l) { l.warning(text, name()); });
}

void BaseClipClass::logError(std::string_view text) const {
  Log::logError(name(), text);
  toLogger(logger, [&](IFLogger& l) { l.error(text, name()); });
}
