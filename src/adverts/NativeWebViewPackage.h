// The wrapper of one platform web view, as the in-house adverts use it: made off screen, placed
// over a rectangle of design units (converted to device pixels with the screen fitting's metrics)
// or parked above the screen, loading pages and telling of them through three kinds of event.
// The platform draws the view above everything the app draws.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/Matrix.h"
#include "runtime/display/Rectangle.h"

namespace rt {
class WebView;
}

class NativeWebViewPackage {
 public:
  static constexpr std::string_view TYPE_ZENGAMEN = "zengamen";
  static constexpr std::string_view TYPE_WALL = "wall";

  // What convertViewPort works from: the screen's resolution X x Y (device pixels), the window's
  // size before the show-all scaling (STAGE_WIDTH x STAGE_HEIGHT), the fitted display size, the
  // dots per inch, the platform, and the stage's own transform to the screen (the one rule for
  // display metrics of exactly the design area, as on every desktop).
  struct Metrics {
    double resolutionX = 640, resolutionY = 1120;
    double windowWidth = 640, windowHeight = 1120;
    double displayWidth = 640, displayHeight = 1120;
    double dpi = 96;
    bool android = false;
    rt::Matrix stageToScreen;
  };

  NativeWebViewPackage();
  ~NativeWebViewPackage();
  NativeWebViewPackage(const NativeWebViewPackage&) = delete;
  NativeWebViewPackage& operator=(const NativeWebViewPackage&) = delete;

  void setType(std::string_view kind) { view_type = std::string(kind); }
  const std::string& type() const { return view_type; }
  // Places the view over r (design units), or parks it when r.y is below 0: the rectangle then
  // reaches the view as it stands. On Android a parked view is also hidden, a placed one shown.
  void setViewPort(const rt::Rectangle& r);
  // Design units of the display root to device pixels from the screen's top-left corner.
  rt::Rectangle convertViewPort(const rt::Rectangle& r) const;
  static rt::Rectangle convertViewPort(const rt::Rectangle& r, const Metrics& m);
  // The metrics of this run (Main, MainShori, the device, the stage).
  static Metrics currentMetrics();

  // Loads url; false when the view refused it at once.
  bool loadURL(const std::string& url);
  const std::string& nativeUrl() const { return nativeUrl_; }
  std::string title() const;
  std::string location() const;
  // kind: "complete", "locationChanging" (the handler gets an rt::LocationChangeEvent, whose
  // preventDefault keeps the view where it is) or "error". The handler ends with `owner`.
  void addEventListener(std::string_view kind, rt::Handler handler, const rt::Tracked* owner);
  // Lets the view go (a dropped advert's view is not kept for the rest of the run).
  void release();

  rt::WebView* view() const { return webview.get(); }

 private:
  std::unique_ptr<rt::WebView> webview;
  std::string nativeUrl_;
  std::string view_type;
  bool isAndroid = false;
};
