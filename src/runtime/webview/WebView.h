// One browser view of the platform's web-view service: a rectangle of the screen, placed in
// device pixels from the screen's top-left corner, that the platform draws above everything the
// app draws. It loads addresses, answers the title and the address of the page it shows, and
// sends its notices between frames (on a later pump of the frame loop):
//  - "complete" (Event) when a page has loaded;
//  - "locationChanging" (LocationChangeEvent) before it goes to another address of its own accord
//    (a press on a link); preventDefault() keeps it where it is;
//  - "error" (ErrorEvent) when a page failed to load.
// release() lets the view go: it disappears and sends nothing more.
//
// WebView::create makes the platform's view: on the desktop a DesktopWebView. Tests install a
// factory of their own (the scriptable double of runtime/testing).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Event.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/Rectangle.h"

namespace rt {

namespace events {
inline constexpr std::string_view LOCATION_CHANGING = "locationChanging";
inline constexpr std::string_view ERROR = "error";
}  // namespace events

class LocationChangeEvent : public Event {
 public:
  explicit LocationChangeEvent(std::string location)
      : Event(std::string(events::LOCATION_CHANGING), false, true), location_(std::move(location)) {}
  // The address the view is about to go to.
  const std::string& location() const { return location_; }

 private:
  std::string location_;
};

class WebView : public EventDispatcher {
 public:
  using Factory = std::function<std::unique_ptr<WebView>(const Rectangle& viewPort)>;

  // A new view at `viewPort` (device pixels), shown, with no page.
  static std::unique_ptr<WebView> create(const Rectangle& viewPort);
  // Replaces the platform's views (an empty factory restores them).
  static void setFactory(Factory factory);

  ~WebView() override = default;

  virtual Rectangle viewPort() const = 0;
  virtual void setViewPort(const Rectangle& devicePixels) = 0;
  virtual bool visible() const = 0;
  virtual void setVisible(bool on) = 0;
  // Starts loading `url`; false when the view refuses it at once (no notice follows then).
  virtual bool loadURL(const std::string& url) = 0;
  // The title of the page in the view ("" without one), and the address it shows ("" before any).
  virtual std::string title() const = 0;
  virtual std::string location() const = 0;
  virtual void release() = 0;
};

}  // namespace rt
