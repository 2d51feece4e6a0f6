// The size of a capture or a resized picture in whole pixels, as the utility classes size them.
#pragma once

// Cut toward zero, nothing below 0 (NaN gives 0), and no more than a million: a wild scale must
// not ask for a picture the size of the address space.
inline int pixelSize(double v) {
  if (!(v > 0)) return 0;
  if (v > 1e6) return 1000000;
  return static_cast<int>(v);
}
