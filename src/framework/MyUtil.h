// Shared static functions (one of the four utility classes): number and text formatting, time
// splits, random integers, and the links and share texts of the game; screen positions,
// lightness and plain captures (MyUtilDisplay.cpp).
//
// Links go to the API server named by Main's `domain` setting; with no host set they open nothing
// (and say so in the log). Player and game texts in a link are percent-encoded in full, so no text
// can add query keys. Pages open through the runtime's browser opener; failures are swallowed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Point.h"
#include "runtime/display/TextField.h"

class MyUtil {
 public:
  MyUtil() = delete;

  // --- numbers and texts ---
  // "," after every digit followed by whole groups of three digits: 1120 -> "1,120".
  static std::string numberFormat(double number);
  // A "-" for negatives, the integer digits left-padded with "0" and cut to exactly keta
  // characters (keeping the last ones; at most 25 zeros are added), then the fraction digits:
  // (7, 3) -> "007", (-7.5, 3) -> "-007.5", (1120, 3) -> "120".
  static std::string formatZero(double n, std::uint32_t keta);
  // Full myriad form: 10000 -> "1万0000"; 10^16 is written as 9999兆9999億9999万9999. For whole
  // numbers from 0 to below 10^21.
  static std::string numberFormatJP(double number);
  // han to zen: ASCII digits to full-width digits; everything else stays.
  static std::string Han2Zen(std::string_view text);
  // Removes the leading and trailing run of spaces, line feeds and carriage returns (not tabs).
  static std::string trim(std::string_view text);
  // The field's text, trimmed, split at kugiri (kugiri: separator). pos 0: the plain split, empty
  // cells included. Any other pos: the cells from index pos upward, up to the first empty cell;
  // the indices below pos stay holes.
  static rt::ArrayPtr textFieldToArray(const rt::TextField& field, std::string_view kugiri, std::int32_t pos = 1);
  // The field's text cut into rows at its line breaks (CR) and each row into cells at kugiri, as
  // the stage and part tables are read (MyUtilText.cpp). The text and each line are trimmed; the
  // first empty line ends the table (a line of blanks is a row without cells); the first empty
  // cell ends its row. Row i lands at index pos1 + i, cell j at pos2 + j; lower indices stay empty.
  static std::vector<std::vector<std::string>> textFieldToArrayArray(const rt::TextField& field,
                                                                     std::string_view kugiri, int pos1 = 1,
                                                                     int pos2 = 1);
  // Whether the device reports its language as exactly "ja".
  static bool checkJP();

  // --- time ---
  // Hours (not capped), minutes, seconds, each with a leading "0" below 10; all "00" for 0 or less.
  static std::vector<std::string> secToArray(std::int32_t seconds);
  // Milliseconds from prevTime (ms since 1970 UTC) to now; 0 for a negative, future or NaN prevTime.
  static double getElapsedTime(double prevTime);

  // --- random ---
  // A uniform integer from nMin to nMax, both included.
  static std::int32_t xGetRandom(std::int32_t nMin, std::int32_t nMax);

  // --- links and sharing ---
  // Opens the address in the system browser, or in the app that handles its scheme. Never
  // reports a failure.
  static void webOpen(std::string_view address);
  // An address that came from a web page (a link pressed in an in-house advert): opened through
  // webOpen only when it is an http or https address with a host, at most 2 KB long and without
  // blanks or control characters; anything else (script, data and app links) opens nothing and is
  // logged without the address.
  static void webOpenFromPage(std::string_view address);
  static void _review();
  static void _line(std::string_view text);
  static void _fb(std::string_view text);
  static void _line_friend();
  // kidou: launch. Open the share apps through their own URL schemes.
  static void _line_kidou();
  static void _tw_kidou();
  static void _fb_kidou();
  static void _insta_kidou();
  // The share text for the player's text, line breaks as CR, into the field.
  static void setShare(rt::TextField& field, std::string_view text);
  // The field's text onto the clipboard, CR turned into LF.
  static void copyShare(const rt::TextField& field);

  // The app-link schemes the functions above open; the browser opener must allow them.
  static const std::vector<std::string>& appSchemes();
  // The share text: appName, LF, the text and LF (both left out for an empty text), "アプリ→",
  // the store link and a closing LF.
  static std::string shareText(std::string_view text);
  // The store link: https on the API server, path "/" + scheme. Empty with no host set.
  static std::string storeLink();
  // Every request and link of the API server: "https://" + the API host + pathAndQuery. Empty,
  // and nothing logged, when no host is set: the caller writes its own line and sends nothing.
  static std::string apiUrl(std::string_view pathAndQuery);
  // "https://" + host + pathAndQuery; empty for an empty host (the API host, the push host).
  static std::string httpsUrl(std::string_view host, std::string_view pathAndQuery);
  // A text percent-encoded as UTF-8 for a query value: everything but A-Z a-z 0-9 - _ . ~.
  static std::string escape(std::string_view text);

  // --- display tree and bitmaps (MyUtilDisplay.cpp) ---
  // The object's origin in the coordinates of the display root.
  static rt::Point getGlobalPoint(const rt::DisplayObject& obj);
  // meido: lightness. -1 black, 0 unchanged, 1 white; the clip's transparency stays.
  static void meidoChange(rt::DisplayObject& clip, double meido);
  // The colour transform of a lightness with the given alpha (the rule the tap registry uses).
  static rt::ColorTransform lightness(double meido, double alpha = 1);
  // The region of mcToBitmapData, on opaque black, drawn without smoothing.
  static std::shared_ptr<rt::BitmapData> clipToBitmapData(const rt::DisplayObject& clip, double x, double y,
                                                         double width, double height, double scale);
  // bitmapDataResize without smoothing.
  static std::shared_ptr<rt::BitmapData> createReSizeBitmapData(const rt::BitmapData& bmp, double scale);
};
