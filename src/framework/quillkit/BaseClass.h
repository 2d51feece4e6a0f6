// Root of the long-lived service objects: a name that tags every line the instance logs, an
// active flag, a per-instance debug-log switch, an optional second log sink, and the hooks for
// end of life, resumption and suspension.
//
// It is an rt::Tracked, so a service can pass itself as the owner of its listeners and timers and
// the runtime drops them when the service goes.
#pragma once

#include <string>
#include <string_view>

#include "framework/quillkit/IFLogger.h"
#include "runtime/core/Tracked.h"

class BaseClass : public rt::Tracked {
 public:
  explicit BaseClass(std::string name, bool enableDebugLog = false, IFLogger* logger = nullptr);
  BaseClass(const BaseClass&) = delete;
  BaseClass& operator=(const BaseClass&) = delete;
  ~BaseClass() override = default;

  // End of life; leaves isActive as it is.
  virtual void exit();
  virtual void onActivate();
  virtual void onDeactivate();

  // None (nullptr) is allowed. The logger is held, not owned: it must outlive this object.
  void setLogger(IFLogger* logger);
  void setDebugLogEnabled();
  void setDebugLogDisabled();

 protected:
  // Debug lines look like info lines and appear only while the switch is on. Of a logger only
  // info, warning and error are called.
  void logDebug(std::string_view text) const;
  void logInfo(std::string_view text) const;
  void logWarning(std::string_view text) const;
  void logError(std::string_view text) const;

  std::string name;
  bool isActive = true;
  bool isEnabledDebugLog = false;
  IFLogger* logger = nullptr;
};
