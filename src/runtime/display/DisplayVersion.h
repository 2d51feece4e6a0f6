// The display list's change stamp: one number that moves on with every change that can alter the
// pixels of a frame (placement, look, children added, removed or reordered, a timeline's step, a
// picture's pixels, a drawing's commands, a text or its box, the stage's colour or screen). A
// window that remembers the stamp of the frame it shows need neither draw nor upload the next
// frame while the stamp stands still. It may move on without a visible change (a picture off the
// display list drawn into); it never stands still across one.
#pragma once

#include <cstdint>

namespace rt {

class DisplayVersion {
 public:
  static std::uint64_t current() { return stamp_; }
  static void bump() { ++stamp_; }

 private:
  static inline std::uint64_t stamp_ = 1;
};

}  // namespace rt
