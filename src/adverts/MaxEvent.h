// One status event of the ad-mediation extension after parsing: its type is the event name (the
// status code, unchanged), and it carries the items of the level text that the controller reads.
// A field is "" when the level text holds no item with its key.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/Event.h"

class MaxEvent : public rt::Event {
 public:
  static constexpr std::string_view DID_INITIALIZE_SDK = "didInitializeSdk";
  static constexpr std::string_view DID_LOAD = "didLoad";
  static constexpr std::string_view DID_FAIL_TO_LOAD = "didFailToLoad";
  static constexpr std::string_view DID_DISPLAY = "didDisplay";
  static constexpr std::string_view DID_CLICK = "didClick";
  static constexpr std::string_view DID_HIDE = "didHide";
  static constexpr std::string_view DID_FAIL_TO_DISPLAY = "didFailToDisplay";
  static constexpr std::string_view DID_REWARD_USER = "didRewardUser";
  static constexpr std::string_view DID_AD_EXPANDED = "didAdExpanded";
  static constexpr std::string_view DID_AD_COLLAPSED = "didAdCollapsed";

  struct Fields {
    std::string adUnitID, adNetworkName, placement, creativeId, dspName, errorCode, errorMessage;
    bool operator==(const Fields&) const = default;
  };

  MaxEvent(std::string type, Fields fields) : rt::Event(std::move(type)), fields_(std::move(fields)) {}

  const std::string& adUnitID() const { return fields_.adUnitID; }
  const std::string& adNetworkName() const { return fields_.adNetworkName; }
  const std::string& placement() const { return fields_.placement; }
  const std::string& creativeId() const { return fields_.creativeId; }
  const std::string& dspName() const { return fields_.dspName; }
  const std::string& errorCode() const { return fields_.errorCode; }
  const std::string& errorMessage() const { return fields_.errorMessage; }
  const Fields& fields() const { return fields_; }

 private:
  Fields fields_;
};
