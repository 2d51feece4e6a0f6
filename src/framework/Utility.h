// Shared static functions (one of the four utility classes): number texts, digit counts,
// distances, random orders and table turns, list copies and deep copies of values; stacking by y
// and cutting pictures and objects into tiles (UtilityDisplay.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Point.h"

class Utility {
 public:
  Utility() = delete;

  // Below 2^31 in magnitude: the integer part grouped with "," and then every fraction digit of
  // the number's text: 1120.25 -> "1,120.25".
  static std::string numberFormat_precise(double number);
  // Short myriad form keeping the two highest units: 10000 -> "1万", 10^8 + 5000 -> "1億",
  // 10001 -> "1万0001". For whole numbers from 0 to below 10^16.
  static std::string numberFormatJPVer2(double number);
  // Decimal digits of the integer part of |number|; 1 for magnitudes below 1.
  static std::uint32_t getDigit(double number);

  // |a - b| cut to a whole number; 0 when the difference is not a number.
  static std::int32_t _abs2pt(double a, double b);
  // The straight-line distance between two points.
  static double _absXY(const rt::Point& a, const rt::Point& b);

  // A new list of the same entries in a random order; the given list is unchanged.
  static rt::ArrayPtr shuffle(const rt::ArrayPtr& list);
  // A table (list of rows) turned a quarter turn clockwise / counter-clockwise into a new table of
  // integers. All rows are taken to be as long as the first; missing cells read as 0.
  static rt::ArrayPtr around2dArray(const rt::ArrayPtr& table);
  static rt::ArrayPtr around2dArrayReverse(const rt::ArrayPtr& table);
  // A new plain list of the entries 0 to length - 1 of a list, or of an object with a length
  // field and indexed entries; an empty list for anything else.
  static rt::ArrayPtr toArray(const rt::Value& value);
  // A deep copy, made by writing the value as AMF3 and reading it back. A value that cannot be
  // written comes back undefined, with an error line.
  static rt::Value clone(const rt::Value& value);

  // --- display tree and bitmaps (UtilityDisplay.cpp) ---
  // Restacks the listed children of container (null entries skipped) among the stacking positions
  // they hold, so that a greater y is drawn above a smaller one; other children keep their places.
  static void sortY(const std::vector<rt::DisplayObject*>& list, rt::DisplayObjectContainer& container);
  // getSliceBmpList's tiles, with pixel snapping off.
  static std::vector<std::shared_ptr<rt::Bitmap>> bitmapSlicer(const rt::BitmapData& bmp, std::int32_t columns = 4,
                                                               std::int32_t rows = 4);
  // The object drawn at its own origin into a transparent width x height picture, cut by
  // bitmapSlicer.
  static std::vector<std::shared_ptr<rt::Bitmap>> mcSlicer(const rt::DisplayObject& obj, double width, double height,
                                                           std::int32_t columns = 4, std::int32_t rows = 4);
};
