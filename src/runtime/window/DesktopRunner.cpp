#include "runtime/window/DesktopRunner.h"

#include <SDL.h>

#include <algorithm>

#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/display/DisplayVersion.h"
#include "runtime/launch/StopSignals.h"
#include "runtime/display/Stage.h"
#include "runtime/render/FrameShot.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"

namespace rt {

DesktopRunner::DesktopRunner(Stage& stage, Settings settings)
    : stage_(stage), settings_(std::move(settings)), lifecycle_(stage), feed_(stage, lifecycle_) {
  feed_.setScreenshotSaver([](Stage& s, const std::string& file) { return FrameShot::save(s, file); });
}

DesktopRunner::~DesktopRunner() {
  if (renderStep_ != 0) Runtime::get().loop().remove(renderStep_);
  if (pausedRenderStep_ != 0) Runtime::get().loop().remove(pausedRenderStep_);
}

bool DesktopRunner::open(std::string& error) {
  window_ = SdlWindow::open(settings_.title, error);
  if (!window_) return false;
  window_->updateSize(stage_);
  if (!settings_.recordFile.empty()) {
    record_.open(settings_.recordFile, std::ios::trunc);
    if (!record_) {
      error = "cannot write the input record " + settings_.recordFile;
      return false;
    }
    // The seed first, so that a replay makes the same random choices.
    record_ << InputScript::formatSeed(settings_.seed) << "\n";
    record_ << "# input recorded by kumipa2: frame, what, then design units\n";
  }
  renderStep_ = Runtime::get().loop().addStep(FramePhase::Render, [this] { renderFrame(false); });
  // Suspended, the window still shows what lies above the game (a simulated video advert).
  pausedRenderStep_ = Runtime::get().loop().addPausedStep(FramePhase::Render, [this] {
    if (stage_.overlayShown()) renderFrame(true);
  });
  return true;
}

void DesktopRunner::give(const std::vector<ScriptedInput>& events) {
  for (const auto& e : events) {
    // Closing the window also quits the program: the second notice of the one close is no input.
    if (e.kind == ScriptedInput::Kind::Close && lifecycle_.quitRequested()) continue;
    if (record_.is_open()) record_ << InputScript::format(e) << "\n" << std::flush;
    feed_.deliver(e);
  }
}

void DesktopRunner::handleEvents() {
  FrameLoop& loop = Runtime::get().loop();
  // Input that arrives now is delivered by the coming frame.
  const std::uint64_t next = loop.frameCount() + 1;
  if (StopSignals::requested() && !lifecycle_.quitRequested()) {
    trace("[DesktopRunner] run @ signal " + std::to_string(StopSignals::which()) + ": closing");
    give({{next, ScriptedInput::Kind::Close}});
    return;
  }
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        give({{next, ScriptedInput::Kind::Close}});
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.windowID != window_->id()) break;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: {
            // Nothing stays pressed while the app is away.
            give(gestures_.releaseAll(next));
            give({{next, ScriptedInput::Kind::FocusLost}});
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            give({{next, ScriptedInput::Kind::FocusGained}});
            break;
          case SDL_WINDOWEVENT_CLOSE:
            give(gestures_.releaseAll(next));
            give({{next, ScriptedInput::Kind::Close}});
            break;
          case SDL_WINDOWEVENT_LEAVE:
            if (!gestures_.mousePressed()) give({{next, ScriptedInput::Kind::PointerLeave}});
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            window_->updateSize(stage_);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // A paused app draws no frames; show the last one again where the desktop wiped it.
            if (frame_) window_->present(stage_, *frame_);
            break;
          default:
            break;
        }
        break;
      case SDL_TEXTINPUT: {
        ScriptedInput typed{next, ScriptedInput::Kind::Type};
        typed.text = ev.text.text;
        give({typed});
        break;
      }
      case SDL_KEYDOWN:
        if (ev.key.keysym.sym == SDLK_BACKSPACE) give({{next, ScriptedInput::Kind::Backspace}});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Clicks that SDL made up from a finger are the finger's business.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        Point p = window_->pointToStage(stage_, ev.button.x, ev.button.y);
        if (ev.type == SDL_MOUSEBUTTONDOWN) {
          bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
          give(gestures_.mouseDown(p.x, p.y, ctrl, next));
        } else {
          give(gestures_.mouseUp(p.x, p.y, next));
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        Point p = window_->pointToStage(stage_, ev.motion.x, ev.motion.y);
        give(gestures_.mouseMove(p.x, p.y, next));
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        Point p = window_->pointToStage(stage_, mx, my);
        int notches = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        give(gestures_.wheel(p.x, p.y, notches, next));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // made up from the mouse
        Point p = window_->touchToStage(stage_, ev.tfinger.x, ev.tfinger.y);
        auto id = static_cast<std::int64_t>(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) give(gestures_.fingerDown(id, p.x, p.y, next));
        else if (ev.type == SDL_FINGERMOTION) give(gestures_.fingerMove(id, p.x, p.y, next));
        else give(gestures_.fingerUp(id, p.x, p.y, next));
        break;
      }
      default:
        break;
    }
  }
  // Scripted input and the steps of a wheel pinch belong to the coming frame.
  while (scriptAt_ < settings_.run.script.size() && settings_.run.script[scriptAt_].frame <= next) {
    feed_.deliver(settings_.run.script[scriptAt_++]);
  }
  if (pinchFrame_ != next && loop.frameRate() > 0 && loop.nextFrameDueMs() <= Runtime::get().clock().monotonicMs()) {
    pinchFrame_ = next;
    give(gestures_.frame(next));
  }
}

void DesktopRunner::renderFrame(bool paused) {
  const double scale = window_->renderScale(stage_);
  const int w = Renderer::frameWidth(stage_, scale), h = Renderer::frameHeight(stage_, scale);
  // A frame in which nothing on the display list changed is the one on show: neither drawn nor
  // uploaded again. (The pictures saved below are that same frame.)
  const std::uint64_t version = DisplayVersion::current();
  if (!frame_ || frame_->width() != w || frame_->height() != h || scale != drawnScale_ || version != drawnVersion_) {
    if (!frame_ || frame_->width() != w || frame_->height() != h) frame_ = std::make_unique<BitmapData>(w, h, false, 0);
    Renderer::get().renderStage(stage_, *frame_, scale);
    // Stamped after drawing: drawing itself may fill caches' pictures, which is no change.
    drawnVersion_ = DisplayVersion::current();
    drawnScale_ = scale;
    window_->present(stage_, *frame_);
    ++framesDrawn_;
  }
  if (paused) return;
  const std::uint64_t n = Runtime::get().loop().frameCount();
  for (const auto& shot : settings_.run.screenshotsAt) {
    if (shot.frame == n && !PngCodec::save(*frame_, shot.file)) saveFailed_ = true;
  }
  if (hook_) hook_(n);
}

int DesktopRunner::run() {
  FrameLoop& loop = Runtime::get().loop();
  while (!lifecycle_.quitRequested()) {
    handleEvents();
    if (lifecycle_.quitRequested()) break;
    std::int64_t sleep = loop.pump();
    if (settings_.run.frames > 0 && loop.frameCount() >= settings_.run.frames) {
      lifecycle_.close();
      break;
    }
    if (sleep > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(sleep));
  }
  if (settings_.run.reportShotsNotReached(loop.frameCount())) saveFailed_ = true;
  if (!settings_.run.screenshotAtEnd.empty() && frame_ && !PngCodec::save(*frame_, settings_.run.screenshotAtEnd)) {
    saveFailed_ = true;
  }
  if (record_.is_open()) record_.close();
  return saveFailed_ || feed_.screenshotFailed() ? 1 : 0;
}

}  // namespace rt
