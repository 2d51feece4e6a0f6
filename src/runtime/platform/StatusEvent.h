// A status notice of a native extension ("status"): a code text and a level text, whose meaning
// belongs to the extension (the ad bridge reads the code as an event name and the level as a
// comma-separated list of key items).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/Event.h"

namespace rt {

namespace events {
inline constexpr std::string_view STATUS = "status";
}  // namespace events

class StatusEvent : public Event {
 public:
  StatusEvent(std::string code, std::string level)
      : Event(std::string(events::STATUS)), code_(std::move(code)), level_(std::move(level)) {}
  const std::string& code() const { return code_; }
  const std::string& level() const { return level_; }

 private:
  std::string code_;
  std::string level_;
};

}  // namespace rt
