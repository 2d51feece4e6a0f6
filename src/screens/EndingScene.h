// EndingScene: after every clear of the trophy stage. It plays the ending with its music; once the
// ending rests, a tap on the background replays the trophy's celebration, the share button shares a
// picture of the scene (without the buttons) with a fixed message, and OK goes to the stage select.
// No tile wipe: it comes and goes under the scene controller's cover. It keeps nothing between
// visits and saves nothing (the puzzle saved the clear).
#pragma once

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "runtime/display/MovieClip.h"

class Main;

class EndingScene : public rt::MovieClip, public IFScene {
 public:
  EndingScene();
  ~EndingScene() override;

  void _start() override;
  void play_loop(rt::Event&) override {}
  void _remove() override;
  void _delete() override;
  void _taiki() override;
  void _fukki() override;
  void _chudan() override {}
  void _active() override {}

  // The frame on which the caption shows, and the last one of the base animation.
  static constexpr int kCaptionFrame = 10;
  static constexpr int kBaseLastFrame = 106;
  // The shared picture: the top of the design area.
  static constexpr int kShareWidth = 640;
  static constexpr int kShareHeight = 950;

  // ido: move. 1 once OK has been accepted.
  int ido_flg = 0;

 private:
  void _tro_touch();
  void _ok_btn();
  void _tw_btn();
  bool ready() const;

  Main* main = nullptr;
  rt::MovieClip* _anim = nullptr;
  rt::MovieClip* base_anime = nullptr;
  rt::MovieClip* tro_mc = nullptr;  // tro: trophy
  rt::DisplayObject* okBtn = nullptr;
  rt::DisplayObject* twBtn = nullptr;
  SceneLoop loop_{*this, *this};
};
