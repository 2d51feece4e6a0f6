// Apple's model identifiers ("iPhone15,2", "iPad13,4") and the game's model keys for them, with
// the keys of the models whose screens have a notch or a Dynamic Island. A static table, never
// instantiated; Device asks it for the device it runs on.
#pragma once

#include <string>
#include <string_view>

// Names the model keys as constants and declares the lookups over them. The path has two steps:
// find() turns an Apple identifier into a key, and hasNotch() and hasDynamicIsland() take that
// key, not the identifier. Device follows this path with the identifier it finds in the OS text
// and keeps the results. The constants view string literals, so they stay valid for the whole run
// and can be copied freely.
class IosHardware {
 public:
  IosHardware() = delete;

  // One constant per model key.
  static constexpr std::string_view iPhone_14_Pro_Max = "iphone_14_pro_max";
  // Apple's identifier numbers do not follow the sales names: iPhone15,2 is the iPhone 14 Pro. A
  // key therefore cannot be computed from an identifier and has to be looked up.
  static constexpr std::string_view iPhone_14_Pro = "iphone_14_pro";
  // The 14 and 14 Plus have a notch, while the 14 Pro and 14 Pro Max have the Dynamic Island, so
  // the generation number alone does not tell the screen type.
  static constexpr std::string_view iPhone_14_Plus = "iphone_14_plus";
  static constexpr std::string_view iPhone_14 = "iphone_14";
  // The SE models keep the home button and have no notch although they are newer than some models
  // that have one, so age does not tell the screen type either.
  static constexpr std::string_view iPhone_SE_3rd = "iphone_se_3rd";
  static constexpr std::string_view iPhone_13 = "iphone_13";
  static constexpr std::string_view iPhone_13_mini = "iphone_13_mini";
  static constexpr std::string_view iPhone_13_Pro_Max = "iphone_13_pro_max";
  static constexpr std::string_view iPhone_13_Pro = "iphone_13_pro";
  static constexpr std::string_view iPhone_12_Pro_Max = "iphone_12_pro_max";
  static constexpr std::string_view iPhone_12_Pro = "iphone_12_pro";
  static constexpr std::string_view iPhone_12 = "iphone_12";
  static constexpr std::string_view iPhone_12_mini = "iphone_12_mini";
  static constexpr std::string_view iPhone_SE_2nd = "iphone_se_2nd";
  static constexpr std::string_view iPhone_11_Pro_Max = "iphone_11_pro_max";
  static constexpr std::string_view iPhone_11_Pro = "iphone_11_pro";
  static constexpr std::string_view iPhone_11 = "iphone_11";
  static constexpr std::string_view iPhone_XR = "iphone_xr";
  static constexpr std::string_view iPhone_XS_Max = "iphone_xs_max";
  static constexpr std::string_view iPhone_XS = "iphone_xs";
  static constexpr std::string_view iPhone_X = "iphone_x";
  static constexpr std::string_view iPhone_8_Plus = "iphone_8_plus";
  static constexpr std::string_view iPhone_8 = "iphone_8";
  static constexpr std::string_view iPhone_7_Plus = "iphone_7_plus";
  static constexpr std::string_view iPhone_7 = "iphone_7";
  static constexpr std::string_view iPhone_SE = "iphone_se";
  static constexpr std::string_view iPhone_6s_Plus = "iphone_6s_plus";
  static constexpr std::string_view iPhone_6s = "iphone_6s";
  static constexpr std::string_view iPhone_6 = "iphone_6";
  static constexpr std::string_view iPhone_6_Plus = "iphone_6_plus";
  static constexpr std::string_view iPhone_5s = "iphone_5s";
  static constexpr std::string_view iPhone_5c = "iphone_5c";
  static constexpr std::string_view iPhone_5 = "iphone_5";
  static constexpr std::string_view iPhone_4s = "iphone_4s";
  static constexpr std::string_view iPhone_4 = "iphone_4";
  static constexpr std::string_view iPhone_3GS = "iphone_3gs";
  static constexpr std::string_view iPhone_3G = "iphone_3g";
  // A C++ name cannot hold a decimal point, so 129 in the name stands for "12.9" in the key; 105
  // and 97 below are "10.5" and "9.7" in the same way.
  static constexpr std::string_view iPad_Pro_129_6th = "ipad_pro_12.9_6th";
  static constexpr std::string_view iPad_Pro_11_4th = "ipad_pro_11_4th";
  static constexpr std::string_view iPad_mini_6th = "ipad_mini_6th";
  static constexpr std::string_view iPad_10th = "ipad_10th";
  static constexpr std::string_view iPad_Air_5th = "ipad_air_5th";
  static constexpr std::string_view iPad_Pro_129_5th = "ipad_pro_12.9_5th";
  static constexpr std::string_view iPad_Pro_11_3rd = "ipad_pro_11_3rd";
  static constexpr std::string_view iPad_Air_4th = "ipad_air_4th";
  static constexpr std::string_view iPad_9th = "ipad_9th";
  static constexpr std::string_view iPad_8th = "ipad_8th";
  static constexpr std::string_view iPad_Air_3rd = "ipad_air_3rd";
  static constexpr std::string_view iPad_mini_5th = "ipad_mini_5th";
  static constexpr std::string_view iPad_Pro_129_4th = "ipad_pro_12.9_4th";
  static constexpr std::string_view iPad_Pro_11_2nd = "ipad_pro_11_2nd";
  static constexpr std::string_view iPad_Pro_129_3rd = "ipad_pro_12.9_3rd";
  static constexpr std::string_view iPad_Pro_11_1st = "ipad_pro_11_1st";
  static constexpr std::string_view iPad_7th = "ipad_7th";
  static constexpr std::string_view iPad_6th = "ipad_6th";
  static constexpr std::string_view iPad_Pro_105_1st = "ipad_pro_10.5_1st";
  static constexpr std::string_view iPad_Pro_129_2nd = "ipad_pro_12.9_2nd";
  static constexpr std::string_view iPad_5th = "ipad_5th";
  static constexpr std::string_view iPad_Pro_129_1st = "ipad_pro_12.9_1st";
  static constexpr std::string_view iPad_Pro_97_1st = "ipad_pro_9.7_1st";
  static constexpr std::string_view iPad_Air_2 = "ipad_air_2";
  static constexpr std::string_view iPad_mini_4 = "ipad_mini_4";
  static constexpr std::string_view iPad_mini_3 = "ipad_mini_3";
  // Generation endings are not uniform: this key ends in "2nd" but its neighbours in plain "3" and
  // "4". Use the constants instead of composing a key from a model name and a number.
  static constexpr std::string_view iPad_mini_2nd = "ipad_mini_2nd";
  static constexpr std::string_view iPad_Air_1st = "ipad_air_1st";
  static constexpr std::string_view iPad_4th = "ipad_4th";
  static constexpr std::string_view iPad_3rd = "ipad_3rd";
  static constexpr std::string_view iPad_mini_1st = "ipad_mini_1st";
  static constexpr std::string_view iPad_2 = "ipad_2";
  static constexpr std::string_view iPad_1st = "ipad_1st";
  // Device::hardware() also gives this key when the OS text on an iOS device contains no
  // identifier, so it reaches hasNotch() and hasDynamicIsland() like any other key.
  static constexpr std::string_view Unknown = "unknown";

  // The model key of an identifier; "unknown" for any text the table does not list exactly.
  static std::string find(std::string_view identifier);
  // Expects a key such as "iphone_14", as returned by find().
  static bool hasNotch(std::string_view modelKey);
  static bool hasDynamicIsland(std::string_view modelKey);
};
