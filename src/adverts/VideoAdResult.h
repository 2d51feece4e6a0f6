// The result texts of a video advert, passed to every video callback.
#pragma once

#include <string_view>

struct VideoAdResult {
  static constexpr std::string_view FINISHED = "finished";
  static constexpr std::string_view CANCELED = "canceled";
  static constexpr std::string_view FAILED = "failed";
  static constexpr std::string_view TIMEOUT = "timeout";
};
