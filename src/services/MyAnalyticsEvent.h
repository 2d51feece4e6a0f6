// One queued analytics event: a plain event, a unique one (reported at most once per
// installation) or a stage event (its short name, "F007C" for "Stage-First-007-Clear", is what
// the delivered list and the stored queue keep).
//
// Stored as a token: "*" + name for a unique event, "#" + short name for a stage event, the name
// for a plain one.
#pragma once

#include <string>
#include <string_view>

struct MyAnalyticsEvent {
  std::string eventName;
  std::string shortName;
  bool isUnique = false;
  bool isStageEvent = false;

  static MyAnalyticsEvent plain(std::string name);
  static MyAnalyticsEvent unique(std::string name);
  static MyAnalyticsEvent stage(std::string name);
  static MyAnalyticsEvent fromToken(std::string_view token);

  std::string token() const;
  // The name as the log shows it: "(Unique)" or "(Stage)" after it.
  std::string logName() const;

  // "Stage-First-" -> "F", "Stage-Total-" -> "T", "-Begin" -> "B", "-Clear" -> "C", each once.
  static std::string shortNameOf(std::string_view name);
  // The way back; a short name that still holds "Stage-" is the name itself.
  static std::string nameOfShortName(std::string_view shortName);

  bool operator==(const MyAnalyticsEvent&) const = default;
};
