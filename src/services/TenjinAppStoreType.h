// The store types the attribution extension knows; the game names Google Play on every phone.
#pragma once

#include <string_view>

struct TenjinAppStoreType {
  static constexpr std::string_view UNSPECIFIED = "unspecified";
  static constexpr std::string_view GOOGLEPLAY = "googleplay";
  static constexpr std::string_view AMAZON = "amazon";
  static constexpr std::string_view OTHER = "other";
};
