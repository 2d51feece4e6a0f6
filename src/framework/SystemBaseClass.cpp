#include "framework/SystemBaseClass.h"

#include <utility>

#include "framework/Main.h"

SystemBaseClass::SystemBaseClass(std::string name, bool enableDebugLog, IFLogger* logger)
    : BaseClass(std::move(name), enableDebugLog, logger), main(Main::getInstance()) {}

void SystemBaseClass::exit() {
  BaseClass::exit();
  main = nullptr;
}

// Without an application object or a store (only after exit, or in a test that built none) the
// store operations keep quiet: reads give the default, writes go nowhere but the log.
rt::Value SystemBaseClass::getFromDB(std::string_view key, rt::Value defaultValue) const {
  if (!main || !main->so || !main->so->data) return defaultValue;
  rt::Value v = main->so->data->get(key);
  return v.isNullish() ? defaultValue : v;
}

void SystemBaseClass::setForDB(std::string_view key, rt::Value value, bool flush) {
  if (!main || !main->so || !main->so->data) {
    logError("setForDB() @ セーブストアがありません: " + std::string(key));
    return;
  }
  main->so->data->set(key, std::move(value));
  if (flush) flushDB();
}

void SystemBaseClass::flushDB() {
  if (!main || !main->so) return;
  main->so->flush();
}
