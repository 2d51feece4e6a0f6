// Appjisha (our apps): the in-house wall of the game maker's other apps, a clip of the art
// library. It fills the screen with a page of the API server under its title and close button,
// over the backdrop picture and a dark cover; a loading animation runs until the page is in. It
// lives on the display root off screen between openings and keeps a page that loaded well, so an
// opening shows it at once; a page that failed leaves the wall up with its loading animation until
// the player closes it, and the next opening loads again. The stop callback always gets 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "adverts/AdAppJisha.h"
#include "runtime/display/MovieClip.h"

namespace rt {
class BitmapData;
class Stage;
}  // namespace rt

class Appjisha : public rt::MovieClip {
 public:
  static constexpr int STAT_NOT_COMMUNICATING = 0;
  static constexpr int STAT_SUCCESS = 2;
  static constexpr int STAT_FAILURE = 9;

  // A wall on `main` at once, off screen; its view is made with it.
  static std::shared_ptr<Appjisha> create(rt::DisplayObjectContainer* main, rt::Stage& stage, const std::string& domain,
                                          int appID, const std::string& vNo, std::shared_ptr<rt::BitmapData> haikei,
                                          std::shared_ptr<rt::BitmapData> closeButton,
                                          std::shared_ptr<rt::BitmapData> title);
  // (create() puts it on the display root, which needs the clip's shared owner.)
  Appjisha(rt::DisplayObjectContainer* main, rt::Stage& stage, const std::string& domain, int appID,
           const std::string& vNo, std::shared_ptr<rt::BitmapData> haikei, std::shared_ptr<rt::BitmapData> closeButton,
           std::shared_ptr<rt::BitmapData> title);
  ~Appjisha() override;

  void setStopCallback(std::function<void(int)> callback) { jishaStopCallback = std::move(callback); }
  // Opens the wall.
  void _start();
  // Closes the wall: off screen (it stays on the display root), then the stop callback.
  void call_stop(int flag);
  bool isStart() const { return adAppJisha && adAppJisha->startFlg == 1; }

  void _complete();
  void _error();

  int stat = STAT_NOT_COMMUNICATING;
  AdAppJisha* loader() const { return adAppJisha.get(); }

 private:
  std::unique_ptr<AdAppJisha> adAppJisha;
  rt::DisplayObjectContainer* main;
  std::function<void(int)> jishaStopCallback;
  rt::DisplayObject* mc_in = nullptr;
  rt::MovieClip* anim_loading = nullptr;
  rt::DisplayObject* button_close = nullptr;
  rt::ListenerId closeListener_ = 0;
};
