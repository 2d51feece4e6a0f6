/*
 * Turns one finger's travel into a translation scaled by easing: (10, 20) to (30, 50) at 0.5 gives
 * (10, 15).
 */
#include "screens/MatrixHelper.h"

std::optional<rt::Matrix> MatrixHelper::deltaMatrixArray(const Fingers& f, double easing) {
  if (f.ref2 && f.cur2) return std::nullopt;
  return slideMatrix(f.ref1, f.cur1, easing);
}

rt::Matrix MatrixHelper::slideMatrix(rt::Point from, rt::Point to, double easing) {
  return rt::Matrix::translation((to.x - from.x) * easing, (to.y - from.y) * easing);
}
