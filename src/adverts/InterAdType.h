// The kinds of interstitial passed to the start and end hooks of the advert coordinator.
#pragma once

#include <string_view>

struct InterAdType {
  static constexpr std::string_view Houchi = "Houchi";  // houchi: left idle
  static constexpr std::string_view Chudan = "Chudan";  // chudan: on return from the background
  static constexpr std::string_view SceneChange = "SceneChange";
  static constexpr std::string_view Any = "Any";
};
