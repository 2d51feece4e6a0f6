// The status notice of an HTTP answer ("httpStatus"): the answer's status code, sent before the
// completion notice of every answer that arrives, and before an error notice when a transfer
// broke off after its status line.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/Event.h"

namespace rt {

namespace events {
inline constexpr std::string_view HTTP_STATUS = "httpStatus";
}  // namespace events

class HttpStatusEvent : public Event {
 public:
  explicit HttpStatusEvent(int status) : Event(std::string(events::HTTP_STATUS)), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace rt
