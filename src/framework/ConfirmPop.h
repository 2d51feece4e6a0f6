// The base of the yes/no dialogs (the title's quit and back dialog, the puzzle's leave and reset
// dialogs). Their timelines share one shape: the opening run from frame 2 with the buttons
// hidden, the message panel shown on one frame (or drawn in the art from the start), the buttons
// on a later one, the input frame where the dialog rests and the only frame on which the buttons
// count, the closing run that hides the buttons, and the last frame, which stops the dialog,
// hides it and sets its x to 0. Children: s5 and s6, the yes and no buttons, tapped through their
// inner _btn, and _haikei, the dim backdrop that takes the pointer and runs in step.
#pragma once

#include <memory>
#include <string_view>

#include "framework/BasePop.h"

class ConfirmPop : public BasePop {
 public:
  struct Frames {
    int message;  // the frame that shows the message panel; 0 when the art shows it
    int buttons;
    int input;
    int closing;
    int last;
  };

  const Frames frames;

 protected:
  // messageName: the message panel's child, shown from frames.message ("" when there is none).
  ConfirmPop(std::string_view symbolName, std::string_view messageName, Frames frames);

  // The taps on s5 and s6.
  virtual void onYes() = 0;
  virtual void onNo() = 0;

  // "SE_HIRAKU", open (stat 1), shown, the run from frame 2 with the backdrop; x back to 0.
  void openRun();
  // On the input frame of an open dialog: "SE_BUTTON" and closed (stat 0); answers whether it was.
  bool takeYes();
  // On the input frame of an open dialog: "SE_TOZIRU", closed and the closing run of the dialog
  // and its backdrop; answers whether it was.
  bool takeNo();

  std::shared_ptr<rt::MovieClip> message, s5, s6, _haikei;
};
