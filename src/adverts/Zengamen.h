// Zengamen (full screen): the in-house full-screen advert, a clip of the art library. It shows a
// 480 x 400 page of the API server in a frame with a close button over a translucent backdrop,
// with a loading animation until the page is in; it gives up 3000 ms after its start when the
// page has not loaded, and leaves at once, without its stop callback, when the page fails.
// The advert coordinator makes, starts, stops and drops it; the stop callback always gets 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "adverts/AdZengamen.h"
#include "runtime/core/TimerQueue.h"
#include "runtime/display/MovieClip.h"

namespace rt {
class Stage;
}

class Zengamen : public rt::MovieClip {
 public:
  static constexpr int STAT_NOT_COMMUNICATING = 0;
  static constexpr int STAT_CONNECTING = 1;  // never entered
  static constexpr int STAT_SUCCESS = 2;
  static constexpr int STAT_FAILURE = 9;
  static constexpr int LOAD_TIMEOUT_MS = 3000;

  // main: the display root the clip adds itself to at its start; the stage gives the design size.
  Zengamen(rt::DisplayObjectContainer* main, rt::Stage& stage, const std::string& domain, int appID,
           const std::string& vNo, std::string language = "ja");
  ~Zengamen() override;

  // The backdrop's opacity.
  void set_alpha(double alpha = 0.6);
  void setStopCallback(std::function<void(int)> callback) { zengamenStopCallback = std::move(callback); }
  // Shows the advert: the backdrop and the loading animation, then the page.
  void _start();
  // Ends the advert: off the display root, then the stop callback with the flag.
  void call_zengamen_stop(int flag);
  bool isStart() const { return adZengamen && adZengamen->startFlg == 1; }

  // The loader calls these: the view lies over a good page; the page failed.
  void _complete();
  void _error();

  int stat = STAT_NOT_COMMUNICATING;
  AdZengamen* loader() const { return adZengamen.get(); }

 private:
  void _abortLoading();
  void disarm();
  void hookClose(bool on);

  std::unique_ptr<AdZengamen> adZengamen;
  rt::DisplayObjectContainer* main;
  std::string language;
  std::function<void(int)> zengamenStopCallback;
  rt::TimerId timer = 0;
  int timerFlg = 0;
  rt::MovieClip* mc_adFrame = nullptr;
  rt::DisplayObject* mc_adDummy = nullptr;
  rt::DisplayObject* mc_haikei = nullptr;
  rt::MovieClip* anim_loading = nullptr;
  rt::DisplayObject* button_close = nullptr;
  rt::ListenerId closeListener_ = 0;
};
