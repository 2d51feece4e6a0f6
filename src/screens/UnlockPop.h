// What the unlock pop-up and the final unlock pop-up share: a 39-frame timeline that opens to the
// input frame 33 and closes over 34-39, the information panel s3, the unlock and close buttons
// (s5._btn, s6._btn), the box hako_mc and the key-kind panels, and the result close_flg 1 after an
// accepted unlock.
#pragma once

#include <string_view>
#include <vector>

#include "framework/BasePop.h"

class UnlockPop : public BasePop {
 public:
  int close_flg = 0;

  static constexpr int kInputFrame = 33;
  static constexpr int kLastFrame = 39;

 protected:
  // The pop-up of that symbol with those key-kind panels (children by name).
  UnlockPop(std::string_view symbol, const std::vector<std::string_view>& keyPanels);

  // Called by the unlock button on the input frame of an open pop-up.
  virtual void _kaiho_btn() = 0;
  // The accepted unlock: "SE_BUTTON", the result, the close run.
  void accept();
  // Opens: "SE_HIRAKU", stat 1, shown and played from frame 2.
  void openRun();
  bool onInputFrame() const { return stat == 1 && currentFrame() == kInputFrame; }

  rt::MovieClip *s3 = nullptr, *s5 = nullptr, *s6 = nullptr;
  rt::DisplayObject* box_ = nullptr;  // hako_mc
  std::vector<rt::MovieClip*> keyPanels_;

 private:
  void _close_btn();
};
