// The base of the game's pop-ups (confirm dialogs, the completion and hint pop-ups, the tile wipe):
// a clip with numbered frames that holds the application object, an open state its owner reads,
// the frame counts of the frame rate at its making, and a release that drops its tap entries.
//
// Pop-ups never call their owner. One that offers a choice writes it into a public integer result
// field (close_flg, 0 meaning none) that the owning scene reads each frame and resets; one that only
// informs, and the tile wipe, report nothing but their closing, seen through _is_stat().
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/MovieClip.h"

class Main;

namespace rt {
class BitmapData;
}

class BasePop : public rt::MovieClip {
 public:
  ~BasePop() override;

  // Sets the text of the named text field of parent (nothing when either is missing).
  static void setText(rt::DisplayObjectContainer* parent, std::string_view name, const std::string& text);

  // 1 while the pop-up is open and takes input (or, for the wipe, while a run goes on).
  int _is_stat() const { return stat; }

  // Drops every tap entry of the pop-up and of everything inside it, and lets go of the
  // application object. Owners call it from their _delete and then detach the pop-up, which is
  // not used again. Pop-ups that hold pictures extend it.
  virtual void _remove();

  // Empties a picture holder and puts the picture in it, smoothed, its centre on the holder's
  // origin across and, down, anchorY of its height above the origin (0.5 centred, 1 standing on
  // the origin). No picture leaves the holder empty.
  static void holdPicture(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture,
                          double anchorY = 0.5);

 protected:
  // A pop-up drawn in code, or one made from the library symbol of that name.
  BasePop();
  explicit BasePop(std::string_view symbolName);

  Main* main = nullptr;  // not owned; none after _remove
  int stat = 0;
  // Copies of Main's fps, fps_h_h (a quarter second in frames), fps_h (half a second) and fps_2
  // (two seconds), taken once at construction.
  double main_fps = 0;
  double main_fps_h_h = 0;
  double main_fps_h = 0;
  double main_fps_2 = 0;

  // The child clip of that name, or none.
  static std::shared_ptr<rt::MovieClip> childClip(const rt::DisplayObjectContainer& parent, std::string_view name);
  static void show(rt::DisplayObject* obj, bool on);
  // Plays the named child clips of parent from frame 1 (on) or stops them where they stand.
  static void runClips(rt::DisplayObjectContainer* parent, std::initializer_list<std::string_view> names, bool on);
  // Plays a sound effect of the sound service (nothing without one).
  static void playEffect(std::string_view name);
  // Registers the inner _btn of a button clip as a tap; the action runs only while the pop-up
  // lives, since the registry may still run a callback whose timer had started when the pop-up
  // went away. The label inside the button does not take the tap from it. Answers the registered
  // _btn, or none (and registers nothing) when the button or its _btn is missing.
  rt::DisplayObjectContainer* onTap(rt::DisplayObjectContainer* button, std::function<void()> action);
  // The same on the target itself (a button without an inner _btn); answers it, or none.
  rt::DisplayObjectContainer* onTapAt(rt::DisplayObjectContainer* target, std::function<void()> action);

 private:
  void takeMain();
};
