// The README's "Where to tap" positions against the controls themselves: the control's centre within
// a few units of the listed point, big enough for a finger and above a limit (the advert band, or
// the edge of a shared picture).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/display/DisplayObject.h"
#include "runtime/testing/Harness.h"

inline void expectControlAt(const rt::DisplayObject* obj, rt::Point at, double below = 1020) {
  ASSERT_NE(obj, nullptr);
  const rt::Point c = rt::Harness::centreOf(*obj);
  EXPECT_NEAR(c.x, at.x, 12);
  EXPECT_NEAR(c.y, at.y, 12);
  const rt::Rectangle box = obj->getBounds(nullptr);
  EXPECT_LT(box.bottom(), below);
  EXPECT_GE(std::min(box.width, box.height), 88) << "big enough for a finger";
}
