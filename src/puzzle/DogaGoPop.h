// The hint pop-up (doga: video; the hint the video bought): shows, in grey, the picture of the part
// that the hint points to, while the scene's ghost blinks on that part's place; it only has to be
// dismissed. Its art ("DogaGoPop", 6 frames): frame 1, where it rests while open; the closing run
// from frame 2 (the close button s5 hides); frame 6, which hides it. The panel _dialog holds the
// picture holder hint_mc and the animated goko_mc (goko: halo) and icon_mc; a dim backdrop under
// it takes the pointer while it is shown.
//
// How the scene drives it: after a granted hint, build it on first use (keep it), _open it with the
// stage and the hinted place and bring it to the top. It reports nothing: while _is_stat() is 1
// the scene takes no other input. _remove in the scene's _delete.
#pragma once

#include <memory>

#include "framework/BasePop.h"

class DogaGoPop : public BasePop {
 public:
  DogaGoPop();

  // Opens on frame 1 with the grey picture of place P's part of stage W_S (its reuse part when the
  // part table names one), centred on the holder.
  void _open(int world, int stage, int place);
  // Close (also the tap on s5): "SE_BUTTON", stat 0 and the closing run; nothing while closed.
  void _next_btn();
  void _remove() override;

  static constexpr int kLastFrame = 6;

 private:
  void showPart(int world, int stage, int part);

  std::shared_ptr<rt::MovieClip> _dialog, s5;
};
