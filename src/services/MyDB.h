// The install ping (`myDB` of Main): at each launch it reports the installation to the API server
// until one report succeeds ("ini"), then the day's use at most once per local calendar day
// ("act"). A successful ping records the days in the save store; a failed one changes nothing and
// the next launch tries again. With no API host set nothing is sent.
#pragma once

#include <memory>
#include <string>

#include "runtime/core/Timer.h"
#include "runtime/core/Tracked.h"

class BaseSharedObject;
namespace rt {
class UrlLoader;
}

class MyDB : public rt::Tracked {
 public:
  // Made with the application object's fields, before it registers: uses nothing of it here.
  MyDB();
  ~MyDB() override;
  MyDB(const MyDB&) = delete;
  MyDB& operator=(const MyDB&) = delete;

  // Decides and sends at most one ping for this launch; returns at once.
  void _install(std::shared_ptr<BaseSharedObject> so);

  // "YYYY-MM-DD" of the local calendar day of a wall time.
  static std::string dateLabel(double wallMs);

  static constexpr std::int64_t kTimeoutMs = 30000;

  // 1 while a ping is in flight (chu: in progress).
  int install_chu = 0;

 private:
  void completed();
  void failed();
  void finish();

  std::shared_ptr<BaseSharedObject> so;
  std::unique_ptr<rt::UrlLoader> loader;
  rt::TimerId timer = 0;
};
