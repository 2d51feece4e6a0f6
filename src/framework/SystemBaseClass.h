// A BaseClass that also holds the application object and reads and writes the save store: the
// base of the lifecycle service, the platform services and their request object, the advert
// coordinator and mediation controller, and the batch text loader.
#pragma once

#include <string>
#include <string_view>

#include "framework/quillkit/BaseClass.h"
#include "runtime/core/Value.h"

class Main;

class SystemBaseClass : public BaseClass {
 public:
  explicit SystemBaseClass(std::string name, bool enableDebugLog = false, IFLogger* logger = nullptr);

  // The BaseClass behaviour, then drops the application object.
  void exit() override;

 protected:
  // The value under key in the save map; defaultValue when the key holds nothing or null.
  rt::Value getFromDB(std::string_view key, rt::Value defaultValue) const;
  // Stores the value; it reaches the save files at the next flush anyone makes, or now with flush.
  void setForDB(std::string_view key, rt::Value value, bool flush = false);
  // Flushes the save store, ignoring its answer.
  void flushDB();

  // The application object (not owned; it lives for the whole run). None for an object built
  // before Main registered itself (the lifecycle service sets it itself), and after exit().
  Main* main = nullptr;
  // Cleared by a service whose platform feature is missing; it then skips its work.
  bool isSupportedPlatform = true;
};
