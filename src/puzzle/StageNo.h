// The stage number as the puzzle's texts show it: "No." and the ordinal (W - 1) x 5 + S with two
// digits ("No.01" for 1_1, "No.31" for 7_1).
#pragma once

#include <string>

class StageNo {
 public:
  static std::string text(int world, int stage);
};
