/*
 * Numbers stages consecutively, five per world: 2_3 gives 5 + 3, "No.08".
 */
#include "puzzle/StageNo.h"

#include "framework/quillkit/Str.h"

std::string StageNo::text(int world, int stage) { return "No." + Str::zeroPadding((world - 1) * 5 + stage, 2); }
