// The static interstitial: a full-screen overlay on the application object with an advert frame, a
// placeholder that the one rectangle advert covers, and a close button. It is shown at a scene
// change without a video, on a return from the background and after a minute without input (the
// idle trigger below). While shown the sound is muted and the banner hidden; it lies top-most on
// Main, and when hidden bottom-most and invisible. Only the advert coordinator shows or closes it,
// apart from its own close button and its own idle trigger.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/quillkit/BaseClipClass.h"
#include "runtime/core/EventDispatcher.h"

class AdManager;
class Main;

class BaseInterAdMC : public BaseClipClass {
 public:
  // Invisible and stopped; `owner` is the coordinator the overlay reports to.
  BaseInterAdMC(std::shared_ptr<const rt::ArtSymbol> symbol, AdManager* owner);
  ~BaseInterAdMC() override;

  // The idle limit (seconds x the frame rate), the placeholder and the close button, whose
  // pointer-up closes the overlay wherever the press began; then onto Main, bottom-most. Needs the
  // overlay to be owned by a shared pointer.
  void setup(rt::DisplayObject* placeholder, rt::DisplayObject* closeBtn, int houchiSec = 60);

  bool isShown() const { return _isShown; }
  void show(const std::string& kubun);
  void close();

  // houchi: idle. On: clicks and moves anywhere on Main restart the count, and each frame counts
  // one while nothing holds it; -1 keeps the limit.
  bool isEnabledHouchi() const { return _isEnabledHouchi; }
  void setHouchi(bool on, int seconds = -1);
  // chudan fukki: return from the background. Only stored; the resume step reads it.
  bool isEnabledChudanFukki() const { return _isEnabledChudanFukki; }
  void setChudanFukki(bool on) { _isEnabledChudanFukki = on; }
  void resetHouchiTime() { houchiFrameCount = 0; }
  void keepTop();

  std::int32_t houchiCount() const { return houchiFrameCount; }
  std::int32_t houchiLimit() const { return houchiFrameLimit; }
  rt::DisplayObject* placeholder() const { return adDummy; }
  rt::DisplayObject* closeBtn() const { return closeButton; }

 protected:
  // Every kind looks the same.
  virtual void changeDispType(const std::string& kubun) {}

 private:
  void houchiStep();
  void removeHouchiListeners();

  Main* main = nullptr;
  AdManager* adManager = nullptr;
  rt::DisplayObject* adDummy = nullptr;
  rt::DisplayObject* closeButton = nullptr;
  bool _isShown = false;
  bool _isEnabledHouchi = false;
  bool _isEnabledChudanFukki = false;
  std::int32_t houchiFrameCount = 0;
  std::int32_t houchiFrameLimit = 0;
  rt::ListenerId clickListener = 0, moveListener = 0, frameListener = 0;
};
