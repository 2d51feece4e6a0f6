/*
 * Holds the process's one stage, built on first use, and ties it to the frame loop: the
 * constructor adds steps that deliver input, advance clips and enter new ones. A root is
 * constructed under a claim, which adoptRoot checks before listing and announcing it. Screen and
 * stage coordinates convert through one matrix, which follows the scale mode and screen size.
 */
#include "runtime/display/Stage.h"

#include <algorithm>

#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/display/MovieClip.h"

namespace rt {

Stage* Stage::claiming_ = nullptr;
DisplayObject* Stage::claimed_ = nullptr;

namespace {

std::shared_ptr<Stage>& instance() {
  static std::shared_ptr<Stage> stage;
  return stage;
}

}  // namespace

Stage::Stage() : input_(*this) {
  stage_ = this;
  setName("stage");
  auto& loop = Runtime::get().loop();
  // Owned by this stage: a stage dropped by reset() stops stepping without touching the loop.
  inputStep_ = loop.addStep(FramePhase::Input, [this] { input_.deliverQueued(); }, this);
  timelineStep_ = loop.addStep(FramePhase::Timeline, [] { MovieClip::advanceAll(); }, this);
  // Before any drawing step (the renderer's comes later): clips made by enterFrame handlers.
  entryStep_ = loop.addStep(FramePhase::Render, [] { MovieClip::enterPending(); }, this);
  // Suspended: input reaches only the overlays above the game.
  pausedInputStep_ = loop.addPausedStep(FramePhase::Input, [this] { input_.deliverQueuedSuspended(); }, this);
}

bool Stage::overlayShown() const {
  const DisplayObject* root = documentRoot();
  // With no root, each child counts as above it.
  bool above = root == nullptr;
  for (const auto& child : children_) {
    if (child.get() == root) {
      above = true;
      continue;
    }
    if (!above || !child->visible()) continue;
    const auto* c = dynamic_cast<const DisplayObjectContainer*>(child.get());
    // A container with neither children nor drawing shows nothing; a visible child of another kind
    // counts as it is.
    if (!c || c->numChildren() > 0 || (c->graphics() && !c->graphics()->empty())) return true;
  }
  return false;
}

Stage::~Stage() = default;

Stage& Stage::get() { return *shared(); }

std::shared_ptr<Stage> Stage::shared() {
  auto& s = instance();
  if (!s) s = std::shared_ptr<Stage>(new Stage());
  return s;
}

void Stage::reset() {
  auto& s = instance();
  // The new stage is in place before the old one is released, so a destructor that calls get()
  // finds the new one.
  auto old = std::move(s);
  s = std::shared_ptr<Stage>(new Stage());
  old.reset();
}

Stage::RootClaim::RootClaim(Stage& s) {
  claiming_ = &s;
  claimed_ = nullptr;
}

// Also runs when the root's constructor throws, so no claim outlives createRoot.
Stage::RootClaim::~RootClaim() {
  claiming_ = nullptr;
  claimed_ = nullptr;
}

void Stage::adoptRoot(std::shared_ptr<DisplayObject> root) {
  if (!root || claimed_ != root.get()) {
    trace("[Stage] <ERROR> createRoot @ the root was not the first display object constructed");
    if (root) addChild(root);
    return;
  }
  // Closed before the events below, so their handlers run with no claim open.
  claiming_ = nullptr;
  claimed_ = nullptr;
  if (auto old = root_.lock(); old && old->parent() == this) removeChild(old.get());
  children_.push_back(root);
  DisplayVersion::bump();
  root_ = root;
  Event added(std::string(events::ADDED), true);
  root->dispatchEvent(added);
  Event onStage{std::string(events::ADDED_TO_STAGE)};
  root->dispatchEvent(onStage);
}

void Stage::setScreenSize(int width, int height) {
  DisplayVersion::bump();
  // At least 1, so the show-all scale stays above 0 and its matrix can be inverted.
  screenW_ = std::max(1, width);
  screenH_ = std::max(1, height);
}

double Stage::stageWidth() const { return mode_ == ScaleMode::ShowAll ? kDesignWidth : screenW_; }
double Stage::stageHeight() const { return mode_ == ScaleMode::ShowAll ? kDesignHeight : screenH_; }

Matrix Stage::screenMatrix() const {
  if (mode_ == ScaleMode::NoScale) return {};
  // The smaller ratio fits both sides: on a 960 x 1120 screen s is min(1.5, 1) = 1 and the x
  // offset (960 - 640) / 2 = 160, so the visible area starts at x = -160.
  const double s = std::min(screenW_ / kDesignWidth, screenH_ / kDesignHeight);
  return {s, 0, 0, s, (screenW_ - kDesignWidth * s) / 2, (screenH_ - kDesignHeight * s) / 2};
}

Point Stage::screenToStage(Point screenPx) const { return screenMatrix().inverted().transformPoint(screenPx); }

Rectangle Stage::visibleArea() const {
  return screenMatrix().inverted().transformBounds({0, 0, static_cast<double>(screenW_), static_cast<double>(screenH_)});
}

double Stage::frameRate() const { return Runtime::get().loop().frameRate(); }
void Stage::setFrameRate(double fps) { Runtime::get().loop().setFrameRate(fps); }

}  // namespace rt
