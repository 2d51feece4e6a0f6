// The event of server-access components: "server_time_updated" carries the server's time as its
// payload; the application object's serverTimeUpdatedCallback logs it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/Event.h"
#include "runtime/core/Value.h"

class ServerAccessEvent : public rt::Event {
 public:
  static constexpr std::string_view ServerTimeUpdated = "server_time_updated";

  ServerAccessEvent(std::string type, rt::Value data) : rt::Event(std::move(type)), data(std::move(data)) {}

  rt::Value data;
};
