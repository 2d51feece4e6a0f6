// Web views that the test scripts, in place of the platform's. While a ScriptedWebViews lives,
// WebView::create makes ScriptedWebViews; each load takes the next scripted outcome: a page that
// completes with a title after some milliseconds of the runtime's clock (optionally ending at
// another address, as after a redirect), a load that fails, one that the view refuses at once, or
// one that never ends (the default when nothing is scripted). A test raises a location change as
// a press on a link would, and reads what each view loaded, where it was placed and shown, which
// navigations were cancelled and whether it was released.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "runtime/core/TimerQueue.h"
#include "runtime/webview/WebView.h"

namespace rt::testkit {

struct ScriptedLoad {
  enum class Kind { Complete, Fail, Refuse, Hold };
  Kind kind = Kind::Hold;
  std::string title;
  std::int64_t afterMs = 0;
  std::string location;  // where the page ends up; "" for the address loaded

  static ScriptedLoad complete(std::string title, std::int64_t afterMs = 0, std::string location = {});
  static ScriptedLoad fail(std::int64_t afterMs = 0);
  static ScriptedLoad refuse();
  static ScriptedLoad hold();
};

class ScriptedWebView : public WebView {
 public:
  explicit ScriptedWebView(const Rectangle& viewPort);
  ~ScriptedWebView() override;

  Rectangle viewPort() const override { return viewPort_; }
  void setViewPort(const Rectangle& r) override;
  bool visible() const override { return visible_; }
  void setVisible(bool on) override { visible_ = on; }
  bool loadURL(const std::string& url) override;
  std::string title() const override { return title_; }
  std::string location() const override { return location_; }
  void release() override;

  // Sends "locationChanging" for `url` now; when no listener prevents it the view goes there
  // (its location becomes `url`). Answers whether it was cancelled.
  bool raiseLocationChanging(const std::string& url);

  std::vector<std::string> loads;       // every address given to loadURL, refused ones included
  std::vector<std::string> cancelled;   // navigations a listener prevented
  std::vector<Rectangle> placements;    // every rectangle written, the first at creation
  bool released = false;
  bool loading() const { return pending_ != 0; }

 private:
  void finish(const ScriptedLoad& load, const std::string& url);

  Rectangle viewPort_;
  bool visible_ = true;
  std::string title_, location_;
  TimerId pending_ = 0;
};

class ScriptedWebViews {
 public:
  ScriptedWebViews();
  ~ScriptedWebViews();
  ScriptedWebViews(const ScriptedWebViews&) = delete;
  ScriptedWebViews& operator=(const ScriptedWebViews&) = delete;

  // The outcome of the next load of any view (in order); with none queued, `otherwise` serves.
  void next(ScriptedLoad load);
  ScriptedLoad otherwise = ScriptedLoad::hold();

  // The views made while this lives and not yet destroyed, oldest first.
  const std::vector<ScriptedWebView*>& views() const { return views_; }
  ScriptedWebView* last() const { return views_.empty() ? nullptr : views_.back(); }
  int made() const { return made_; }

 private:
  friend class ScriptedWebView;
  static ScriptedWebViews* current_;
  ScriptedLoad take();

  std::deque<ScriptedLoad> queue_;
  std::vector<ScriptedWebView*> views_;
  int made_ = 0;
};

}  // namespace rt::testkit
