/*
 * Plays back page loads that a test has queued. The ScriptedWebViews object installs the factory
 * and owns the queue, and views reach it through the static current_ pointer, both to register
 * themselves and to take an outcome. Completions and failures wait in the runtime's timer queue,
 * so they arrive only while the loop runs.
 */
#include "runtime/testing/ScriptedWebView.h"

#include <algorithm>
#include <memory>

#include "runtime/core/Runtime.h"
#include "runtime/platform/ErrorEvent.h"

namespace rt::testkit {

ScriptedWebViews* ScriptedWebViews::current_ = nullptr;

ScriptedLoad ScriptedLoad::complete(std::string title, std::int64_t afterMs, std::string location) {
  return {Kind::Complete, std::move(title), afterMs, std::move(location)};
}
ScriptedLoad ScriptedLoad::fail(std::int64_t afterMs) { return {Kind::Fail, {}, afterMs, {}}; }
ScriptedLoad ScriptedLoad::refuse() { return {Kind::Refuse, {}, 0, {}}; }
ScriptedLoad ScriptedLoad::hold() { return {Kind::Hold, {}, 0, {}}; }

ScriptedWebViews::ScriptedWebViews() {
  current_ = this;
  WebView::setFactory([this](const Rectangle& r) {
    auto view = std::make_unique<ScriptedWebView>(r);
    ++made_;
    return view;
  });
}

ScriptedWebViews::~ScriptedWebViews() {
  WebView::setFactory({});
  current_ = nullptr;
}

void ScriptedWebViews::next(ScriptedLoad load) { queue_.push_back(std::move(load)); }

ScriptedLoad ScriptedWebViews::take() {
  // The fallback is copied, not used up, so it serves any number of loads.
  if (queue_.empty()) return otherwise;
  ScriptedLoad load = std::move(queue_.front());
  queue_.pop_front();
  return load;
}

ScriptedWebView::ScriptedWebView(const Rectangle& viewPort) : viewPort_(viewPort) {
  placements.push_back(viewPort);
  if (ScriptedWebViews::current_) ScriptedWebViews::current_->views_.push_back(this);
}

ScriptedWebView::~ScriptedWebView() {
  if (pending_) clearTimer(pending_);
  // views_ holds raw pointers, so a view takes itself out as it goes; once the registry is gone
  // there is no list to update.
  if (ScriptedWebViews::current_) std::erase(ScriptedWebViews::current_->views_, this);
}

void ScriptedWebView::setViewPort(const Rectangle& r) {
  viewPort_ = r;
  placements.push_back(r);
}

bool ScriptedWebView::loadURL(const std::string& url) {
  loads.push_back(url);
  if (released) return false;
  const ScriptedLoad load = ScriptedWebViews::current_ ? ScriptedWebViews::current_->take() : ScriptedLoad::hold();
  // A refusal returns before the pending timer is touched, so an earlier load still runs to its
  // end and keeps its location.
  if (load.kind == ScriptedLoad::Kind::Refuse) return false;
  if (pending_) clearTimer(pending_);
  pending_ = 0;
  location_ = url;
  if (load.kind == ScriptedLoad::Kind::Hold) return true;
  // The callback holds a raw this, which is why the destructor and release() clear the timer.
  pending_ = setTimeout(load.afterMs, [this, load, url] { finish(load, url); }, this);
  return true;
}

void ScriptedWebView::finish(const ScriptedLoad& load, const std::string& url) {
  pending_ = 0;
  if (released) return;
  if (load.kind == ScriptedLoad::Kind::Complete) {
    // Title and location are set before the event goes out, so listeners read the new page's
    // values.
    title_ = load.title;
    location_ = load.location.empty() ? url : load.location;
    dispatchEvent(Event(std::string(events::COMPLETE)));
  } else {
    title_.clear();
    dispatchEvent(ErrorEvent(events::ERROR, "scripted failure"));
  }
}

bool ScriptedWebView::raiseLocationChanging(const std::string& url) {
  // The event needs a name because the listeners' verdict is read back from it after dispatch.
  LocationChangeEvent e(url);
  dispatchEvent(e);
  if (e.isDefaultPrevented()) {
    cancelled.push_back(url);
    return true;
  }
  location_ = url;
  return false;
}

void ScriptedWebView::release() {
  released = true;
  if (pending_) clearTimer(pending_);
  pending_ = 0;
}

}  // namespace rt::testkit
