// The BaseClass contract on a timeline clip: an active flag, a per-instance debug-log switch, an
// optional second log sink and the end-of-life, resumption and suspension hooks. Its log tag is
// the clip's own instance name, which the constructor sets.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/quillkit/IFLogger.h"
#include "runtime/display/MovieClip.h"

class BaseClipClass : public rt::MovieClip {
 public:
  // An empty clip named `name`.
  explicit BaseClipClass(std::string name, bool enableDebugLog = false, IFLogger* logger = nullptr);
  // The clip of a library symbol, named `name`.
  BaseClipClass(std::shared_ptr<const rt::ArtSymbol> symbol, std::string name, bool enableDebugLog = false,
                IFLogger* logger = nullptr);

  virtual void exit();
  virtual void onActivate();
  virtual void onDeactivate();

  void setLogger(IFLogger* logger);
  void setDebugLogEnabled();
  void setDebugLogDisabled();

 protected:
  void logDebug(std::string_view text) const;
  void logInfo(std::string_view text) const;
  void logWarning(std::string_view text) const;
  void logError(std::string_view text) const;

  bool isActive = true;
  bool isEnabledDebugLog = false;
  IFLogger* logger = nullptr;
};
