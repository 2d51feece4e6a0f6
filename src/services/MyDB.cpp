/*
 * Sends one ping, choosing between a first report and a daily one by the flags in the save store,
 * and writes those flags only after a 2xx answer. _install() starts the loader and a timer
 * together; an answer, an error or the time-out then ends the ping through finish(), which
 * releases both. install_chu keeps a second ping from starting while one is under way.
 */
#include "services/MyDB.h"

#include <cstdio>
#include <utility>

#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Random.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/UrlLoader.h"
#include "savedata/BaseSharedObject.h"

MyDB::MyDB() = default;

// The timer and the loader's listeners capture this object, so both must end before it goes.
MyDB::~MyDB() { finish(); }

std::string MyDB::dateLabel(double wallMs) {
  const rt::CalendarTime t = rt::toLocalCalendar(wallMs);
  char buf[32];
  // Zero padding gives one spelling per day, such as "2024-03-07", because _install() compares
  // labels as text.
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

void MyDB::_install(std::shared_ptr<BaseSharedObject> store) {
  // A call during a ping leaves the current store and loader untouched.
  if (install_chu == 1) return;
  so = std::move(store);
  Main* main = Main::getInstance();
  if (!so || !main) return;

  // Anything whose manufacturer text lacks "iOS" is reported as 2, the desktop included.
  const int os = rt::DeviceInfo::manufacturer().find("iOS") != std::string::npos ? 1 : 2;
  rt::UrlVariables vars;
  if (so->data->get("install").toInt() == 1) {
    const std::string today = dateLabel(rt::wallTime());
    const rt::Value installDate = so->data->get("install_date_label");
    // Nothing is sent when today is already recorded, or when the stored install has no date to
    // put into the daily report.
    if (so->data->get("active_label").toText() == today || installDate.isNullish() || installDate.toText().empty()) {
      return;
    }
    vars = {{"ram", std::to_string(Random::range(1, 99999))},
            {"os", std::to_string(os)},
            {"mode", "act"},
            {"app_id", std::to_string(main->appID)},
            {"install_date", installDate.toText()}};
  } else {
    vars = {{"ram", std::to_string(Random::range(1, 99999))},
            {"os", std::to_string(os)},
            {"mode", "ini"},
            {"app_id", std::to_string(main->appID)}};
  }
  const std::string address = MyUtil::apiUrl("/install/" + main->appPrefix + "_install.php");
  if (address.empty()) {
    // No server chosen: nothing leaves the device, and the next launch decides afresh.
    Log::logInfo("MyDB", "_install() @ API サーバーが設定されていないため送信しません。");
    return;
  }
  // In flight until the answer, a failure or the time-out; a launch that sends nothing stays at 0.
  install_chu = 1;

  rt::UrlRequest request(address);
  request.data = std::move(vars);
  loader = std::make_unique<rt::UrlLoader>();
  // The listeners and the time-out are in place before load(), so no outcome can arrive unheard.
  loader->addEventListener(rt::events::COMPLETE, [this](rt::Event&) { completed(); }, 0, this);
  loader->addEventListener(rt::events::IO_ERROR, [this](rt::Event&) { failed(); }, 0, this);
  loader->addEventListener(rt::events::SECURITY_ERROR, [this](rt::Event&) { failed(); }, 0, this);
  timer = rt::setTimeout(kTimeoutMs, [this] { failed(); }, this);
  loader->load(request);
}

void MyDB::completed() {
  // An error page is an answer, not a recorded install: the next launch asks again.
  if (loader && (loader->status() < 200 || loader->status() > 299)) {
    Log::logWarning("MyDB", "_install() @ サーバーがエラーを返しました: " + std::to_string(loader->status()));
    failed();
    return;
  }
  install_chu = 0;
  const std::string today = dateLabel(rt::wallTime());
  // The install date is written with the first success only; later daily answers move just
  // active_label.
  if (so->data->get("install").toInt() == 0) {
    so->data->set("install", 1);
    so->data->set("install_date_label", today);
  }
  so->data->set("active_label", today);
  so->flush();
  finish();
}

void MyDB::failed() {
  install_chu = 0;
  finish();
}

void MyDB::finish() {
  // The id is zeroed as it is cleared, so a second finish(), for example from the destructor, has
  // nothing left to cancel.
  if (timer != 0) rt::clearTimer(std::exchange(timer, 0));
  if (loader) {
    // The listeners go before close(), so closing cannot call back into this object.
    loader->removeAllEventListeners();
    loader->close();
    loader.reset();  // the loader allows this from inside its own notices
  }
}
