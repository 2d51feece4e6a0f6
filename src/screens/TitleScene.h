// TitleScene: the first scene of every run and the one a reboot goes to. It plays the intro (the
// island, the logo landing letter by letter with its clicks, the music from frame 56 of the intro),
// shows the in-house full-screen advert once per run, and offers the start button (to the stage
// select, through the tile wipe), the privacy page and the friend pop-up. While a modal advert is
// up the intro holds where it is. Leaving it makes the scene controller start the opt-in chain.
#pragma once

#include <memory>

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "runtime/display/MovieClip.h"

class FadePop;
class LinePop;
class Main;

class TitleScene : public rt::MovieClip, public IFScene {
 public:
  TitleScene();
  ~TitleScene() override;

  void _start() override;
  void play_loop(rt::Event& e) override;
  void _remove() override;
  void _delete() override;
  void _taiki() override;
  void _fukki() override;
  void _chudan() override {}
  void _active() override {}

  // The frames of the intro on which the privacy and friend buttons appear and the music starts.
  static constexpr int kButtonsFrame = 48;
  static constexpr int kMusicFrame = 56;

  // Whether the frame step runs (from _start to _remove).
  bool started() const { return loop_.running(); }

  // ido: move. 0 on the title, 2 once the start button has been accepted.
  int ido_flg = 0;
  // 1 while the intro is held under a modal advert.
  int _stopFlg = 0;
  // 1 when the friend pop-up has been asked for and has not opened yet.
  int lineFlg = 0;

 private:
  void next_btn();
  void _pri_btn();
  void _line_btn();
  // The scene as the wipe cuts it up: into the snapshot buffer, offset into its margin.
  void snapshot();
  bool modalAdvertShown() const;

  Main* main = nullptr;
  rt::MovieClip* _anim = nullptr;
  rt::MovieClip* _logo = nullptr;
  rt::MovieClip* anim1 = nullptr;
  rt::MovieClip* anim2 = nullptr;
  rt::DisplayObject* priBtn = nullptr;
  rt::DisplayObject* lineBtn = nullptr;
  std::shared_ptr<FadePop> fade_pop;
  std::shared_ptr<LinePop> line_pop;
  SceneLoop loop_{*this, *this};
};
