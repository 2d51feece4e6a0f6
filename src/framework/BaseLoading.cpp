/*
 * Drives the cover by frame jumps: startFadeOut brings it down, keepFadeOut holds it, startFadeIn
 * lifts it, and a frame listener notices the end.
 */
#include "framework/BaseLoading.h"

#include <utility>

BaseLoading::BaseLoading(std::shared_ptr<const rt::ArtSymbol> symbol) : rt::MovieClip(std::move(symbol)) {}

BaseLoading::~BaseLoading() = default;

void BaseLoading::setup(std::shared_ptr<rt::MovieClip> inner) { innerMc = std::move(inner); }

void BaseLoading::startFadeOut() {
  // A repeated start reuses the running watcher, so the lift is reported once.
  if (watcher_ == 0) {
    watcher_ = addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { watchLift(); }, 0, this);
  }
  gotoAndPlay(2);
}

void BaseLoading::watchLift() {
  if (currentFrame() != kEndFrame) return;
  removeEventListener(watcher_);
  watcher_ = 0;
  // Taken out first: the callback may start the next change, which stores a new one.
  auto callback = std::exchange(fadeInFinishedCallback, nullptr);
  if (callback) callback();
}

void BaseLoading::keepFadeOut() { gotoAndStop(kHoldFrame); }

void BaseLoading::startFadeIn(std::function<void()> callback) {
  // Needs an earlier startFadeOut: only that call turns on the watcher that runs this callback.
  fadeInFinishedCallback = std::move(callback);
  gotoAndPlay(kHoldFrame);
}

void BaseLoading::changeToLoading() {
  if (innerMc) innerMc->gotoAndStop(1);
}

void BaseLoading::changeToPreInter() {
  if (innerMc) innerMc->gotoAndStop(2);
}

void BaseLoading::changeToShowInterNow() {
  if (innerMc) innerMc->gotoAndStop(2);
}
