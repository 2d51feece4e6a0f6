// Shared static functions (one of the four utility classes): thousands separators, a filled
// circular sector, random integers and the run's sequence counter; pointer input, playing and
// stopping of whole subtrees, tints, captures and resizing, and the saved picture files
// (TutilityDisplay.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class Main;

class Tutility {
 public:
  Tutility() = delete;

  // 1000000 -> "1,000,000"; negative values are written plainly: -1120 -> "-1120".
  static std::string getCommaString(std::int32_t value);

  // Draws a filled circular sector into the clip's own vector drawing, replacing what was there.
  // Angles in degrees from the positive x axis, clockwise on screen. outline: {colour, thickness}
  // (thickness 0 draws no outline); fill: {colour, opacity 0 or 1}. The arc is made of quadratic
  // curves of at most 2 degrees each.
  static void ougiCircle(rt::Sprite& clip, double centerX, double centerY, double radius, double startAngle,
                         double sweepAngle, const std::array<std::uint32_t, 2>& outline,
                         const std::array<std::uint32_t, 2>& fill);

  // A uniform integer from min to max, both included.
  static std::int32_t getRandom(std::int32_t min, std::int32_t max);

  // Without an argument (or with -1): raises the run's counter by one and answers it (1 on the
  // first call). With any other value: sets the counter to it and answers it.
  static std::int32_t getEnumNext(std::int32_t num = -1);

  // --- display tree and pointer input (TutilityDisplay.cpp) ---
  // Whether the clip itself and its children take pointer input, both set to flg.
  static void toEnabled(rt::DisplayObjectContainer& clip, bool flg);
  // For each direct child of clip: a clip listed in keep stops passing input to its children (its
  // own setting stays); any other clip takes no input at all; a text field takes none itself;
  // anything else is left alone.
  static void mcExceptAllMouseEnaChildFalse(rt::DisplayObjectContainer& clip,
                                            const std::vector<const rt::DisplayObject*>& keep = {});
  // The container itself (when a clip) and every clip below it play on from their current frames;
  // the walk goes through every container, clip or not.
  static void _playAllClips(rt::DisplayObjectContainer& container);
  // The same walk; every clip stops where it stands.
  static void _stopAllClips(rt::DisplayObjectContainer& container);
  // The next frame, stopped there; the last frame goes round to frame 1.
  static void mcNextFrame(rt::MovieClip& clip);
  // Debugging probes kept from development; they show and store nothing.
  static void checkPlaying(const rt::DisplayObjectContainer* container);
  static void garbageCollectChecker();

  // --- colour ---
  // The tint of amount (0: none, 1: the plain colour) with a colour given as a number text such as
  // "0xA52A2A"; replaces the whole colour transform, so the clip becomes opaque. A text that is
  // not a colour number leaves the clip alone, with a warning line.
  static void changeColor(rt::DisplayObject& clip, std::string_view colorCode, double amount);

  // --- bitmaps ---
  // The clip's region (x, y, width, height) in its own coordinates, scaled by scale, smoothed, in
  // a transparent picture of width x scale by height x scale pixels.
  static std::shared_ptr<rt::BitmapData> mcToBitmapData(const rt::DisplayObject& clip, double x, double y,
                                                       double width, double height, double scale);
  // A transparent copy scaled by scale, smoothed.
  static std::shared_ptr<rt::BitmapData> bitmapDataResize(const rt::BitmapData& bmp, double scale);

  // --- picture files (app storage, one AMF3 byte array of PNG data each) ---
  // Writes picture number no as appPrefix + "_" + no + ".png", records no at index no of the save
  // list "stageBitmapDataNo" (made when missing) and flushes the store. False, with an error line,
  // for a file name that would leave the app storage, a negative number or a failed write.
  static bool bitmapDataSave(Main& main, const rt::BitmapData& bmp, std::int32_t no);
  // Deletes picture number no when its file exists, takes the entry at index no out of the save
  // list "album_maisu" (the later ones move down) and flushes the store; otherwise does nothing.
  static void bitmapDataDelete(Main& main, std::int32_t no);
  // The picture file's name for number no.
  static std::string pictureFileName(const Main& main, std::int32_t no);
};
