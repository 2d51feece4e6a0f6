// The completion effect: a burst of sparkles, fireworks and the finished title over the assembly,
// 31 frames that the puzzle scene watches. Its art ("ClearMC") holds two confetti bursts, k1 and
// k2: frame 1 hides and stops both, frame 30 shows both and plays each from its frame 11 (k1
// passes its frame 13, the crack, once; neither loops), and the clip stops on frame 31.
//
// How the scene drives it: make it when the last part is accepted, place it at (320, 430) on top,
// taking no pointer; watch its frame for the sounds and steps of the completion and k1's frame 13
// for "SE_CRACK"; count the frames it rests on kLastFrame.
#pragma once

#include "runtime/display/MovieClip.h"

class ClearMC : public rt::MovieClip {
 public:
  ClearMC();

  static constexpr int kBurstFrame = 30;
  static constexpr int kLastFrame = 31;
};
