// The desktop's web view. No browser engine runs here: the view fetches the page with the
// runtime's HTTP (TLS always verified), reads its title and its first absolute web link
// (PageScan) and runs none of its code. It shows a white rounded card with the page's title and
// host on a layer of the stage above everything else, advert layers included ("WebView_Layer");
// a press on the card is the press on that link: "locationChanging", and when nobody prevents
// it, the view goes there.
//
// A load completes for an answer of status 2xx and fails ("error") for any other status, for a
// transfer that fails, for a page larger than kMaxPageBytes, and for a refused certificate. The
// location is the address that answered, after redirects. The rectangle is taken in screen pixels
// and kept in stage units, so the card stays where it was put when the window is resized.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "runtime/platform/PollerRegistration.h"
#include "runtime/platform/UrlLoader.h"
#include "runtime/webview/WebView.h"

namespace rt {

class Sprite;
class Stage;
class TextField;

class DesktopWebView : public WebView {
 public:
  static constexpr std::string_view LAYER_NAME = "WebView_Layer";
  static constexpr std::uint64_t kMaxPageBytes = 1024 * 1024;

  DesktopWebView(Stage& stage, const Rectangle& viewPort);
  ~DesktopWebView() override;

  Rectangle viewPort() const override { return viewPort_; }
  void setViewPort(const Rectangle& devicePixels) override;
  bool visible() const override { return visible_; }
  void setVisible(bool on) override;
  bool loadURL(const std::string& url) override;
  std::string title() const override { return title_; }
  std::string location() const override { return location_; }
  void release() override;

  // What the card shows: the stage rectangle it covers, its texts, and the link a press follows.
  Sprite* card() const { return card_.get(); }
  Rectangle cardArea() const { return area_; }
  std::string cardTitle() const;
  std::string cardHost() const;
  const std::string& link() const { return link_; }

  // The host of a web address ("" when it has none): "https://a.example:8443/x" -> "a.example".
  static std::string hostOf(std::string_view address);

 private:
  void answered();
  void failed(const std::string& why);
  void pressed();
  void later(std::function<void()> notice);
  void deliver();
  void redraw();
  void keepLayerOnTop();

  Stage& stage_;
  std::shared_ptr<Sprite> card_;
  std::shared_ptr<TextField> titleText_, hostText_, linkText_;
  UrlLoader loader_;
  Rectangle viewPort_;
  Rectangle area_;
  bool visible_ = true;
  bool released_ = false;
  std::string requested_;
  std::string title_, location_, link_;
  std::deque<std::function<void()>> notices_;
  PollerRegistration poller_;
};

}  // namespace rt
