// An error notice of an asynchronous load: "ioError" (the transfer or the read failed) or
// "securityError" (the peer could not be trusted, or the address is not allowed), with a text
// that says what happened.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/Event.h"

namespace rt {

namespace events {
inline constexpr std::string_view IO_ERROR = "ioError";
inline constexpr std::string_view SECURITY_ERROR = "securityError";
}  // namespace events

class ErrorEvent : public Event {
 public:
  ErrorEvent(std::string_view type, std::string text) : Event(std::string(type)), text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace rt
