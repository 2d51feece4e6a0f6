/*
 * Drives one advert page from request to display through flags shared by the view's event
 * handlers. makeView comes first and _set before the view is placed; _start then either shows the
 * page it has or requests a new one, and the outcome arrives later through onComplete or onError.
 * ngFlg carries the judgement between starts, while startFlg decides whether a finished page may
 * be shown.
 */
#include "adverts/AdJishaLoader.h"

#include <cmath>
#include <cstdlib>

#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyUtil.h"
#include "framework/quillkit/Device.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/webview/WebView.h"

AdJishaLoader::AdJishaLoader(std::string url, std::function<void()> complete, std::function<void()> error)
    : adUrl(std::move(url)), complete_(std::move(complete)), error_(std::move(error)) {}

AdJishaLoader::~AdJishaLoader() = default;

bool AdJishaLoader::titleFails(std::string_view title) {
  if (title.empty()) return true;
  for (std::string_view word : {std::string_view("404"), std::string_view("Not"), std::string_view("ページが")}) {
    const std::size_t at = title.find(word);
    // Just the first match of each word counts: in "404 Not Found" the "404" at 0 is passed over,
    // and "Not" at 4 fails the page.
    if (at != std::string_view::npos && at >= 1) return true;
  }
  return false;
}

std::string AdJishaLoader::withoutXram(std::string_view location) {
  const std::size_t at = location.find("&xram=");
  if (at == std::string_view::npos || at == 0) return std::string(location);
  return std::string(location.substr(0, at));
}

int AdJishaLoader::runtimeVersion() {
  const std::string text = MainShori::getRtmVerFromManifest();
  if (text.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Trailing text such as "33.1b" gives 0, and the range check keeps the cast to int defined.
  if (end != text.c_str() + text.size() || !std::isfinite(v) || std::abs(v) > 2147483647.0) return 0;
  return static_cast<int>(std::trunc(v));
}

AdJishaLoader::Size AdJishaLoader::displaySize(bool capHeight) {
  Size s;
  // The desktop keeps the design area, whatever the window's shape.
  if (!Device::isDesktop()) {
    const double X = rt::DeviceInfo::screenResolutionX();
    const double Y = rt::DeviceInfo::screenResolutionY();
    // A 1536 x 2048 screen has ratio 1.33, below 1.75, so the width becomes 840; 1080 x 2400 gives
    // a height of about 1422, which the cap cuts to 1280.
    if (X > 0 && Y > 0 && Y / X != 1120.0 / 640.0) {
      if (Y / X < 1120.0 / 640.0) s.width = X / Y * 1120;
      else s.height = Y / X * 640;
    }
  }
  if (capHeight && s.height > 1120 + 160) s.height = 1120 + 160;
  return s;
}

void AdJishaLoader::makeView(std::string_view type) {
  webView = std::make_unique<NativeWebViewPackage>();
  webView->setType(type);
  webView->addEventListener(rt::events::ERROR, [this](rt::Event&) { onError(); }, this);
  webView->addEventListener(rt::events::LOCATION_CHANGING, [this](rt::Event& e) { onLocationChanging(e); }, this);
  webView->addEventListener(rt::events::COMPLETE, [this](rt::Event&) { onComplete(); }, this);
  ngFlg = 99;
  compFlg = 0;
}

void AdJishaLoader::_set(double x, double y, double width, double height) {
  adX = static_cast<int>(std::trunc(x));
  adY = static_cast<int>(std::trunc(y));
  adW = static_cast<int>(std::trunc(width));
  adH = static_cast<int>(std::trunc(height));
  setFlg = 1;
}

void AdJishaLoader::park(int y) {
  if (webView) webView->setViewPort({static_cast<double>(adX), static_cast<double>(y), static_cast<double>(adW),
                                     static_cast<double>(adH)});
}

void AdJishaLoader::place() {
  if (webView) webView->setViewPort({static_cast<double>(adX), static_cast<double>(adY), static_cast<double>(adW),
                                     static_cast<double>(adH)});
}

void AdJishaLoader::_start() {
  startFlg = 1;
  if (hasGoodPage()) {
    place();
    if (complete_) complete_();
    return;
  }
  adUrl_ram = adUrl + "&xram=" + std::to_string(MyUtil::xGetRandom(1, 1000));
  // Until this load is judged good, onLocationChanging lets its redirects through.
  compFlg = 0;
  // No host set gives no address, which the view refuses like any other it cannot load.
  const bool loading = webView && !adUrl.empty() && webView->loadURL(adUrl_ram);
  if (!loading) {
    if (error_) error_();
    park(failureParkY());
    ngFlg = 1;
  }
}

// Runs error_ even when the advert is stopped, since startFlg is not consulted.
void AdJishaLoader::failed() {
  ngFlg = 1;
  park(failureParkY());
  if (error_) error_();
}

void AdJishaLoader::onComplete() {
  if (ignoresPagesAfterFailure() && ngFlg == 1) {
    park(failureParkY());
    return;
  }
  if (titleFails(webView ? webView->title() : std::string())) {
    failed();
    return;
  }
  ngFlg = 0;
  compFlg = 1;
  // A page finishing after a stop keeps its good judgement but stays where it was parked, and
  // complete_ is not called.
  if (startFlg == 1) {
    place();
    if (complete_) complete_();
  }
}

void AdJishaLoader::onError() { failed(); }

void AdJishaLoader::onLocationChanging(rt::Event& e) {
  auto& change = static_cast<rt::LocationChangeEvent&>(e);
  const std::string& u = change.location();
  const Main* main = Main::getInstance();
  const std::string marker = main ? main->adNetworkMarker : std::string();
  // The outside ad network's pages stay in the view (an empty marker matches nothing).
  if (!marker.empty()) {
    const std::size_t at = u.find(marker);
    if (at != std::string::npos && at > 0) return;
  }
  const std::string c = webView ? webView->location() : std::string();
  const std::string base = withoutXram(c);
  // Goes outside only when the view still shows the very address last loaded, the target differs
  // from it with and without xram, and the page has finished. Cancelling the change keeps the
  // advert in place.
  if (base == adUrl && c == adUrl_ram && u != c && u != base && compFlg == 1) {
    change.preventDefault();
    MyUtil::webOpenFromPage(u);
  }
}
