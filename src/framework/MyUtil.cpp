/*
 * Formats numbers and texts, splits times and table cells, draws random integers, and builds and
 * opens the game's links. A link takes its host, app id and name from the Main instance, is put
 * together by apiUrl() and httpsUrl(), and ends in webOpen(). An empty address stands for a
 * missing host and stops that chain with a log line. No changing state is kept here, but Main must
 * exist with its domain set before API links can open.
 */
#include "framework/MyUtil.h"

#include <cmath>

#include "framework/FractionDigits.h"
#include "framework/Main.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Str.h"
#include "framework/quillkit/Utf16.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/PageScan.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/Browser.h"
#include "runtime/platform/Clipboard.h"
#include "runtime/platform/DeviceInfo.h"

namespace {

constexpr std::string_view kTag = "MyUtil";

std::string twoDigits(std::int32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// MyUtil::apiUrl, with a log line when no host is set.
std::string apiAddress(std::string_view op, std::string_view pathAndQuery) {
  std::string address = MyUtil::apiUrl(pathAndQuery);
  if (address.empty()) Log::logWarning(kTag, std::string(op) + " @ APIサーバーのホストが設定されていません。");
  return address;
}

void openApi(std::string_view op, std::string_view pathAndQuery) {
  const std::string address = apiAddress(op, pathAndQuery);
  if (!address.empty()) MyUtil::webOpen(address);
}

std::string appIdText() {
  const Main* app = Main::getInstance();
  return std::to_string(app ? app->appID : 0);
}

std::string appNameText() {
  const Main* app = Main::getInstance();
  return app ? app->appName : std::string();
}

}  // namespace

std::string MyUtil::numberFormat(double number) { return Str::numberFormat(number); }

std::string MyUtil::formatZero(double n, std::uint32_t keta) {
  // Taken from n itself, since the digits below come from its absolute value; -0.4 thus keeps its
  // "-".
  const std::string sign = n < 0 ? "-" : "";
  const std::string digits = std::string(25, '0') + rt::numberToText(std::trunc(std::abs(n)));
  // Keeps the tail of the padded digits: 1120 gives 29 characters, and with keta 3 the cut starts
  // at 26 and leaves "120". A keta beyond the whole length takes everything, as substr must not
  // start before the text.
  const std::string integer = keta < digits.size() ? digits.substr(digits.size() - keta) : digits;
  const std::string fraction = fractionDigits(n);
  return sign + integer + (fraction.empty() ? "" : "." + fraction);
}

std::string MyUtil::numberFormatJP(double number) {
  static const char* const kUnits[] = {"万", "億", "兆", "京", "垓"};
  std::string text = rt::numberToText(number);
  // A double cannot hold 9999999999999999; it rounds to 10^16, so that text is turned back into
  // the sixteen nines.
  if (text == "10000000000000000") text = "9999999999999999";
  std::string out;
  for (std::size_t count = 0, i = text.size(); i > 0; --i) {
    out.insert(0, 1, text[i - 1]);
    ++count;
    // Working from the right, a unit goes in after every fourth digit if more digits remain:
    // 123456789 becomes "1億2345万6789". The test on i keeps 1234 from starting with 万, and the last
    // test stays within the five units.
    if (count % 4 == 0 && i > 1 && count / 4 <= 5) out.insert(0, kUnits[count / 4 - 1]);
  }
  return out;
}

std::string MyUtil::Han2Zen(std::string_view text) {
  std::u16string s = Utf16::fromUtf8(text);
  for (char16_t& c : s) {
    // The full-width digits lie in the same order 65248 code points higher: U+0035 becomes U+FF15.
    // Each is one UTF-16 unit before and after, so it can be replaced in place.
    if (c >= u'0' && c <= u'9') c = static_cast<char16_t>(c + 65248);
  }
  return Utf16::toUtf8(s);
}

std::string MyUtil::trim(std::string_view text) {
  // Comparing single bytes cannot cut into a UTF-8 character, whose multi-byte sequences contain
  // no ASCII values.
  const auto isBreak = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
  while (!text.empty() && isBreak(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBreak(text.back())) text.remove_suffix(1);
  return std::string(text);
}

rt::ArrayPtr MyUtil::textFieldToArray(const rt::TextField& field, std::string_view kugiri, std::int32_t pos) {
  const std::string text = trim(field.text());
  std::vector<std::string> cells = Utf16::split(text, kugiri);
  auto out = rt::Array::make();
  if (pos == 0) {
    for (auto& c : cells) out->push(std::move(c));
    return out;
  }
  // A negative pos has no place to start from in a list.
  if (pos < 0) return out;
  // With pos 1 and "," as separator, "a,b,,d" gives a at index 1 and b at index 2; the empty cell
  // ends the list and d is dropped.
  for (std::size_t i = 0; i < cells.size() && !cells[i].empty(); ++i) {
    out->set(static_cast<std::size_t>(pos) + i, cells[i]);
  }
  return out;
}

bool MyUtil::checkJP() { return rt::DeviceInfo::language() == "ja"; }

std::vector<std::string> MyUtil::secToArray(std::int32_t seconds) {
  if (seconds <= 0) return {"00", "00", "00"};
  // 3725 seconds give 3725 / 3600 = 1, then 125 / 60 = 2, then a rest of 5: "01", "02", "05".
  return {twoDigits(seconds / 3600), twoDigits(seconds % 3600 / 60), twoDigits(seconds % 60)};
}

double MyUtil::getElapsedTime(double prevTime) {
  const double now = rt::wallTime();
  // The negated test also catches NaN. A start time in the future can arise when the device clock
  // is set back.
  if (!(prevTime >= 0) || prevTime > now) return 0;
  return now - prevTime;
}

std::int32_t MyUtil::xGetRandom(std::int32_t nMin, std::int32_t nMax) {
  // Computed in double, because the width of a large range would overflow 32 bits.
  const double span = static_cast<double>(nMax) - static_cast<double>(nMin) + 1;
  // Truncated before nMin is added: for -1 to 1, truncating the sum would turn everything between
  // -1 and 1 into 0 and make -1 very rare.
  return rt::toInt32(std::trunc(rt::random() * span) + nMin);
}

void MyUtil::webOpen(std::string_view address) {
  try {
    rt::Browser::openUrl(address);
  } catch (...) {
    // The player sees nothing happen, by design.
  }
}

void MyUtil::webOpenFromPage(std::string_view address) {
  if (!rt::PageScan::isWebAddress(address)) {
    Log::logWarning(kTag, "webOpenFromPage() @ ウェブのアドレスではないので開きません。");
    return;
  }
  webOpen(address);
}

void MyUtil::_review() { openApi("_review()", "/api_v1/review.php?app_id=" + appIdText()); }

void MyUtil::_line(std::string_view text) {
  const std::string link = storeLink();
  // Tested before the message is built, so no text goes out with an arrow and no link behind it.
  if (link.empty()) {
    Log::logWarning(kTag, "_line() @ APIサーバーのホストが設定されていません。");
    return;
  }
  const std::string message = appNameText() + "\n" + std::string(text) + "\n" + "アプリ→" + link;
  // The whole message is escaped in one go, its line feeds becoming %0A.
  openApi("_line()", "/api_v1/line_ver2.php?in_msg=" + escape(message));
}

void MyUtil::_fb(std::string_view text) {
  openApi("_fb()", "/api_v1/fb.php?app_id=" + appIdText() + "&fb_ins=1&in_msg=" + escape(text));
}

void MyUtil::_line_friend() { openApi("_line_friend()", "/qm-friend?" + appIdText() + "-banner"); }

// The apps' published schemes: LINE's chat list, a new post with an empty message, the messaging
// screen of Facebook, and Instagram's start screen.
void MyUtil::_line_kidou() { webOpen("line://nv/chat"); }
void MyUtil::_tw_kidou() { webOpen("twitter://post?message="); }
void MyUtil::_fb_kidou() { webOpen("fb://messaging"); }
void MyUtil::_insta_kidou() { webOpen("instagram://app"); }

const std::vector<std::string>& MyUtil::appSchemes() {
  // A launch function with a new scheme needs its entry here as well.
  static const std::vector<std::string> kSchemes = {"line", "twitter", "fb", "instagram"};
  return kSchemes;
}

void MyUtil::setShare(rt::TextField& field, std::string_view text) {
  field.setText(Str::replaceAll(shareText(text), "\n", "\r"));
}

void MyUtil::copyShare(const rt::TextField& field) { rt::Clipboard::setText(Str::replaceAll(field.text(), "\r", "\n")); }

std::string MyUtil::shareText(std::string_view text) {
  std::string out = appNameText() + "\n";
  if (!text.empty()) out += std::string(text) + "\n";
  return out + "アプリ→" + storeLink() + "\n";
}

std::string MyUtil::storeLink() {
  const Main* app = Main::getInstance();
  return app ? apiUrl("/" + app->scheme) : "";
}

std::string MyUtil::apiUrl(std::string_view pathAndQuery) {
  const Main* app = Main::getInstance();
  return app ? httpsUrl(app->domain, pathAndQuery) : "";
}

std::string MyUtil::httpsUrl(std::string_view host, std::string_view pathAndQuery) {
  if (host.empty()) return "";
  // The parts are joined as they are, so pathAndQuery has to bring its leading "/"; without it the
  // path would run into the host name.
  return "https://" + std::string(host) + std::string(pathAndQuery);
}

std::string MyUtil::escape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // At worst each byte becomes three characters, so the text never has to grow again.
  out.reserve(text.size() * 3);
  // Read as unsigned, or bytes from 0x80 up could be negative and index outside kHex. The bytes E3
  // 81 82 of "あ" give %E3%81%82, and a space gives %20.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
