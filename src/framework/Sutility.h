// Shared static functions (one of the four utility classes): money, distance and rounding
// formats, text cleaning and label cutting, dates and the daily-login record, curve paths, random
// orders and sort comparisons; stopping and starting the clips below a clip, named tints, grey and
// black-and-white copies, tiles and the photo file (SutilityDisplay.cpp).
//
// Character counts are UTF-16 code units, as on the phone runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Point.h"
#include "runtime/display/TextField.h"

class Main;

class Sutility {
 public:
  Sutility() = delete;

  // --- money, distance, rounding ---
  // An amount (0, or 0.001 and more) with a unit letter in the unit colour: 5000 ->
  // "5.000 <font color='#E27C4E'>B</font>", 12.5 -> "12.5 <font color='#E27C4E'>A</font>".
  static std::string getMoneyString(double amount);
  // As getMoneyString, with three fraction digits ending in "99" rounded up one thousandth.
  static std::string getMoneyStringMarume(double amount);
  // Plain-text form: the letter right after the number, a fraction "000" dropped: 5000 -> "5B".
  static std::string getMoneyStringText(double amount);
  // kyori henkan: distance conversion. 950 -> "950m", 2000 -> "2.000km".
  static std::string kyoriHenkan(double metres);
  // keta marume: rounding at a decimal place (negative places round to tens, hundreds, ...), half
  // away from zero: (1.25, 1) -> 1.3, (-1.25, 1) -> -1.3.
  static double ketaMarume(double _num, std::int32_t _keta);
  // The leading decimal number of the text (leading white space skipped, the rest ignored; NaN
  // when there is none), rounded by ketaMarume.
  static double ketaMarume_str(std::string_view text, std::int32_t _keta);
  // Decimal digits of the integer part of |number|; 1 for magnitudes below 1.
  static std::int32_t getKeta(double number);

  // --- texts ---
  // kaigyo henkan: line-break conversion. Every "@" and full-width "＠" becomes CR.
  static std::string kaigyo_henkan(std::string_view text);
  // mozi size: letter case. _flg 1: lower case; any other value: upper case.
  static std::string changeMoziSize(std::string_view text, std::int32_t _flg);
  // mozisu: character count. A text longer than maxMozisu UTF-16 units becomes its first
  // maxMozisu units and "…" (one unit fewer when the cut would split a surrogate pair).
  static std::string trimingText_mozisu(std::string_view text, std::int32_t maxMozisu = 13);
  // Cuts a one-line field's text with "..." until it fits the field's width. When not even "..."
  // fits, the field is left showing "...".
  static void trimmingText(rt::TextField& field, double defaultFontSize = 12);

  // --- dates and times (local time of the device) ---
  // login bonus: updates the daily-login record (save key "last_login") and answers whether today
  // is a new day for it. Does not flush.
  static bool getLoginBounus(Main& main);
  // sec henkan: seconds conversion. "MM:SS" with whole hours dropped: 75 -> "01:15"; 0 and less
  // (and NaN) -> "00:00".
  static std::string secHenkan(double seconds);
  // heisei: with a value other than 0 the year is given as (year mod 1000) + 12.
  // {year, month 1-12, day, weekday name, hours, minutes, seconds, milliseconds}.
  static std::vector<rt::Value> getDayData(std::int32_t _heisei = 0);
  // The same fields as texts with their unit words: "西暦2026年", "1月", ..., "5ミリ秒".
  static std::vector<std::string> getDayDataTXT(std::int32_t _heisei = 0);
  // time keisoku: timing probe. Runs _test and _test2 a million times each; reports nothing.
  static void time_keisoku();
  static double _test(double value);
  static double _test2(double value);

  // --- geometry ---
  // The value cut toward zero to a 32-bit integer, made positive.
  static std::int32_t single_abs(double value);
  // The point _center of the way from p2 to p1.
  static rt::Point point_center(const rt::Point& p1, const rt::Point& p2, double _center = 0.5);
  // One point per frame (fps of Main x seconds) along the quadratic curve; index 0 is empty.
  static std::vector<std::optional<rt::Point>> QuadraticBezPoint(const rt::Point& start, const rt::Point& control,
                                                                 const rt::Point& end, double seconds);
  // A path along the same curve that starts fast and slows down by 0.85 per step; index 0 is empty.
  static std::vector<std::optional<rt::Point>> QuadraticBezPoint_Accel(const rt::Point& start,
                                                                       const rt::Point& control,
                                                                       const rt::Point& end);

  // --- random orders, duplicates, sort comparisons ---
  // A random order of a copy by exchanges; an empty list gives an empty list.
  static rt::ArrayPtr shuffle_return_array(const rt::ArrayPtr& list);
  // A random entry of the list, as an integer: every entry equally likely. A list of one entry,
  // or none, gives 0.
  static std::int32_t shuffle_return_int(const rt::ArrayPtr& list);
  // Every entry as text, each text once, in the order of first appearance.
  static rt::ArrayPtr getUniqueArray(const rt::ArrayPtr& list);
  // a - b (ascending sort).
  static double VectorSortNumber(double a, double b);
  // By UTF-16 code units: the first difference; an ended text counts as unit 0 there.
  static double VectorSortString(std::string_view a, std::string_view b);
  // Texts that differ only in a trailing number compare by that number ("a2" before "a10");
  // others by the Japanese locale's collation (-1, 0, 1).
  static double VectorSortSerialNumberString(std::string_view a, std::string_view b);

  // --- display tree (SutilityDisplay.cpp) ---
  // Every clip below clip stops where it stands, depth first in child order; clip itself keeps
  // running. The walk goes down through clips only: anything else is skipped with all below it.
  static void childStop(rt::DisplayObjectContainer& clip);
  // The same walk; every clip below plays from frame 2.
  static void childStart(rt::DisplayObjectContainer& clip);
  // nokori obj: what is left. A debugging probe kept from development; it has no effect.
  static void getNokoriObj(const rt::DisplayObjectContainer* clip);

  // --- colour ---
  // The tint of one of the named colours ("黒", "赤", "青", "黄", "緑", "紫", "茶"); false, and the
  // clip untouched, for any other name.
  static bool changeColor(rt::DisplayObject& clip, std::string_view colorName, double amount);

  // --- bitmaps ---
  // A grey copy: r, g and b of every pixel with alpha above 0 become (r + g + b) / 3, alpha kept;
  // fully transparent pixels are copied as they are. Throws std::invalid_argument without a source.
  static std::shared_ptr<rt::BitmapData> grayscale_filter(const rt::BitmapData* bmp);
  // A black-and-white copy: opaque black, with opaque white where the source pixel's blue channel
  // is 0.
  static std::shared_ptr<rt::BitmapData> threshold_filter(const rt::BitmapData& bmp);
  // The picture cut into columns x rows tiles, row by row from the top: new transparent pictures,
  // shown smoothed and placed where they were cut from.
  static std::vector<std::shared_ptr<rt::Bitmap>> getSliceBmpList(const rt::BitmapData& bmp, std::int32_t columns,
                                                                  std::int32_t rows);
  // toru camera: take a photo. The clip's region of width x height centred on (x, y), on opaque
  // black, written as PNG to fileName in the app storage (one AMF3 byte array). Answers whether
  // the file exists afterwards; false, with an error line, for a name that would leave the app
  // storage.
  static bool toru_camera(const rt::DisplayObject& clip, double x, double y, double width, double height,
                          std::string_view fileName);

  // --- sharing ---
  // Shares a picture of the clip with a message through the share sheet: the text is the message,
  // a blank, a carriage return, "#" and the app's name; the share service adds the app's name and
  // the store link around it. Reports nothing itself.
  static void tw_photo(const rt::DisplayObject& clip, const std::string& message, double width, double height);
  // The picture tw_photo shares: width x height on opaque white, the clip's origin at its centre,
  // drawn smoothed and clipped to the picture.
  static std::shared_ptr<rt::BitmapData> sharePicture(const rt::DisplayObject& clip, double width, double height);
};
