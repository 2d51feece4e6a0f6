// LinePop: the title's friend pop-up, an invitation to follow the game's account on the LINE
// messaging service. A plain timeline clip of 9 frames (not one of the BasePop dialogs): opening
// plays it from frame 2 and it rests on frame 9, where its two buttons answer. Its buttons take
// releases through their own pointer listeners, not the tap registry. A dim layer under the dialog
// keeps every tap off the title while it is open.
#pragma once

#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"

class LinePop : public rt::MovieClip {
 public:
  // The effects played on opening (and by the add button) and by the back button; "" for none.
  explicit LinePop(std::string openSound = "", std::string backSound = "");
  ~LinePop() override;

  static constexpr int kInputFrame = 9;

  // Shows the pop-up at (0, 0) and plays it from frame 2; nothing while it is open.
  void popOpen();
  // Hides it at x 3000; nothing while it is closed.
  void popClose();
  // Disconnects the buttons for good (the owner's _delete).
  void popRemove();
  bool isStat() const { return stat == 1; }

 private:
  void _add_btn();
  void _back_btn();
  void listen(bool on);
  bool resting() const { return stat == 1 && currentFrame() == kInputFrame; }

  int stat = 0;
  std::string openSound_;
  std::string backSound_;
  rt::DisplayObject* addBtn = nullptr;
  rt::DisplayObject* backBtn = nullptr;
  rt::ListenerId addUp_ = 0;
  rt::ListenerId backUp_ = 0;
};
