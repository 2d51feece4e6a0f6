// Events of the runtime. A dispatcher calls its listeners with an Event (or a subclass that
// carries more: pointer positions, status codes, ...). Event type names are texts, as the game
// names them ("enterFrame", "activate", ...).
#pragma once

#include <string>
#include <string_view>

namespace rt {

class EventDispatcher;

namespace events {
inline constexpr std::string_view ENTER_FRAME = "enterFrame";
inline constexpr std::string_view EXIT_FRAME = "exitFrame";
inline constexpr std::string_view ACTIVATE = "activate";
inline constexpr std::string_view DEACTIVATE = "deactivate";
inline constexpr std::string_view EXITING = "exiting";
inline constexpr std::string_view ADDED = "added";
inline constexpr std::string_view ADDED_TO_STAGE = "addedToStage";
inline constexpr std::string_view REMOVED = "removed";
inline constexpr std::string_view REMOVED_FROM_STAGE = "removedFromStage";
inline constexpr std::string_view TIMER = "timer";
inline constexpr std::string_view TIMER_COMPLETE = "timerComplete";
inline constexpr std::string_view COMPLETE = "complete";
}  // namespace events

enum class EventPhase { None, Capturing, AtTarget, Bubbling };

class Event {
 public:
  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }
  EventPhase phase() const { return phase_; }

  void stopPropagation() { stopped_ = true; }
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  void preventDefault() {
    if (cancelable_) prevented_ = true;
  }
  bool isDefaultPrevented() const { return prevented_; }
  bool isPropagationStopped() const { return stopped_; }
  bool isImmediatePropagationStopped() const { return stoppedNow_; }

  // The event's path ends below this ancestor: it is neither captured nor bubbled there or above.
  // Input that reaches a suspended game's overlays keeps out of the stage's own listeners this way.
  void keepOutOf(const EventDispatcher* ancestor) { keptOutOf_ = ancestor; }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_;
  bool cancelable_;
  bool stopped_ = false;
  bool stoppedNow_ = false;
  bool prevented_ = false;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  EventPhase phase_ = EventPhase::None;
  const EventDispatcher* keptOutOf_ = nullptr;
};

}  // namespace rt
