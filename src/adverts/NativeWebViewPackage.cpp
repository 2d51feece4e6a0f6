/*
 * Keeps one platform web view and turns rectangles of design units into the device pixels it is
 * placed by. setViewPort either parks the view or reads the metrics afresh and hands them to the
 * static convertViewPort, which depends on its arguments alone. The view may be missing, and is
 * after release; the methods that use it check for that and then do nothing or answer false or an
 * empty text.
 */
#include "adverts/NativeWebViewPackage.h"

#include <cmath>

#include "framework/Main.h"
#include "framework/MainShori.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/webview/WebView.h"

namespace {

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace

NativeWebViewPackage::NativeWebViewPackage()
    : isAndroid(rt::DeviceInfo::manufacturer().find("Android") != std::string::npos) {
  webview = rt::WebView::create({-2000, -2000, 600, 500});
  if (isAndroid && webview) webview->setVisible(false);
}

NativeWebViewPackage::~NativeWebViewPackage() { release(); }

NativeWebViewPackage::Metrics NativeWebViewPackage::currentMetrics() {
  Metrics m;
  m.resolutionX = MainShori::screenResolutionX;
  m.resolutionY = MainShori::screenResolutionY;
  m.windowWidth = MainShori::STAGE_WIDTH;
  m.windowHeight = MainShori::STAGE_HEIGHT;
  // Without a Main the display size keeps its 640 x 1120 default, which leads convertViewPort to
  // the stage transform.
  if (const Main* main = Main::getInstance()) {
    m.displayWidth = main->displayWidth;
    m.displayHeight = main->displayHeight;
  }
  m.dpi = rt::DeviceInfo::screenDPI();
  m.android = rt::DeviceInfo::manufacturer().find("Android") != std::string::npos;
  m.stageToScreen = rt::Stage::get().screenMatrix();
  return m;
}

rt::Rectangle NativeWebViewPackage::convertViewPort(const rt::Rectangle& r, const Metrics& m) {
  const double X = m.resolutionX, Y = m.resolutionY;
  const double dw = m.displayWidth, dh = m.displayHeight;
  // Only a display with exactly one side off the design size is tall or wide; when both or neither
  // differ, the stage transform decides.
  const bool tall = dw == 640 && dh != 1120;
  const bool wide = dw != 640 && dh == 1120;
  if (!tall && !wide) {
    // Display metrics of the design area itself (the desktop, or a screen of its very shape): the
    // stage's own show-all transform, scale and both centring terms, so the view covers the
    // rectangle in any window.
    const rt::Point p = m.stageToScreen.transformPoint({r.x, r.y});
    const rt::Point q = m.stageToScreen.transformPoint({r.right(), r.bottom()});
    return {p.x, p.y, q.x - p.x, q.y - p.y};
  }
  const double k = tall ? X / dw : Y / dh;
  rt::Rectangle out{r.x * k, r.y * k, r.width * k, r.height * k};
  if (m.android) {
    if (tall) {
      // At 1080 x 2160 with a window height of 2160, d is (2160 - 1890) / 2 = 135 and f is 0, so
      // the view moves down by 135.
      const double d = (Y - 1120 * X / 640) / 2;
      const double f = (Y - m.windowHeight) / 2;
      out.y += d - f;
    } else {
      const double d = (X - 640 * Y / 1120) / 2;
      const double f = (X - m.windowWidth) / 2;
      out.x += d - f;
    }
    return out;
  }
  // This adds nothing on a wide display, where dh * k equals Y.
  out.y += (Y - dh * k) / 2;
  if (tall) {
    // For a 640 x 1280 display on 1080 x 2160 pixels, k is 1.6875 and the shift is 80 * 1.6875 =
    // 135.
    double overflow = (dh - 1120) / 2 * k;
    if (Y / X > 2 && m.dpi < 400) overflow += k;
    out.y += roundHalfUp(overflow);
  } else {
    out.x += roundHalfUp((dw - 640) / 2 * k);
  }
  return out;
}

rt::Rectangle NativeWebViewPackage::convertViewPort(const rt::Rectangle& r) const {
  return convertViewPort(r, currentMetrics());
}

void NativeWebViewPackage::setViewPort(const rt::Rectangle& r) {
  if (!webview) return;
  if (r.y < 0) {
    if (isAndroid) webview->setVisible(false);
    webview->setViewPort(r);
    return;
  }
  if (isAndroid) webview->setVisible(true);
  webview->setViewPort(convertViewPort(r));
}

bool NativeWebViewPackage::loadURL(const std::string& url) {
  // Kept even when the view is missing or refuses, so nativeUrl tells the last address asked for.
  nativeUrl_ = url;
  return webview && webview->loadURL(url);
}

std::string NativeWebViewPackage::title() const { return webview ? webview->title() : std::string(); }

std::string NativeWebViewPackage::location() const { return webview ? webview->location() : std::string(); }

void NativeWebViewPackage::addEventListener(std::string_view kind, rt::Handler handler, const rt::Tracked* owner) {
  if (webview) webview->addEventListener(kind, std::move(handler), 0, owner);
}

void NativeWebViewPackage::release() {
  if (!webview) return;
  webview->release();
  webview.reset();
}
