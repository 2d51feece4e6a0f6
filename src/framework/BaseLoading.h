// The loading cover's base: a clip with numbered frames that comes down over the screen (frames
// 2-9), stands fully covered (10, then held on 11) and lifts (12-17) until its end frame 18. It
// holds the inner clip whose frames pick the variant (1 plain, 2 advert coming) and the callback
// that the lift watcher runs once the cover has reached frame 18.
#pragma once

#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"

class BaseLoading : public rt::MovieClip {
 public:
  explicit BaseLoading(std::shared_ptr<const rt::ArtSymbol> symbol);
  ~BaseLoading() override;

  // Keeps the inner clip (the variant operations do nothing while none is set).
  void setup(std::shared_ptr<rt::MovieClip> inner);
  // The cover is on the display list.
  bool isShown() const { return parent() != nullptr; }
  // Turns the lift watcher on and plays from frame 2: the screen fades out.
  void startFadeOut();
  bool isFadingOut() const { return currentFrame() < 10; }
  bool isFinishedFadeOut() const { return currentFrame() == 10; }
  // Holds the cover fully down on frame 11.
  void keepFadeOut();
  // Keeps the callback and plays on from frame 11: the screen fades in.
  void startFadeIn(std::function<void()> callback = {});
  bool isFadingIn() const { return currentFrame() >= 13 && currentFrame() <= 16; }
  bool isFinishedFadeIn() const { return currentFrame() == 18; }
  void changeToLoading();
  void changeToPreInter();
  void changeToShowInterNow();

  static constexpr int kSwapFrame = 10;
  static constexpr int kHoldFrame = 11;
  static constexpr int kEndFrame = 18;

 protected:
  std::shared_ptr<rt::MovieClip> innerMc;
  // The lift callback; empty while idle.
  std::function<void()> fadeInFinishedCallback;

 private:
  void watchLift();
  rt::ListenerId watcher_ = 0;
};
