// The iOS push registration: asks the system for remote notifications and sends the device token,
// with the push environment named in the application descriptor, to the push-registration server
// (GET /APN/regist.php, no time-out, no repeat, its answer unused). The opt-in chain makes one
// once per installation and keeps it for the run, so that its token notice is handled.
//
// The environment is found by text, as the descriptor's own build tooling writes it: blanks and
// line breaks removed, the first commented development entry and then the first commented
// production entry removed, then "<string>production</string>" wins over
// "<string>development</string>". A descriptor with neither gives no subscription at all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Tracked.h"

namespace rt {
class RemoteNotifier;
struct RemoteNotifierSubscribeOptions;
class UrlLoader;
}  // namespace rt

class VkPushIOS : public rt::Tracked {
 public:
  static constexpr std::string_view REGIST_PATH = "/APN/regist.php";
  static constexpr std::int64_t kRegistGuardSec = 60;

  // `descriptorXml`: the application descriptor's text; none reads the installed one.
  VkPushIOS(std::string app_id, std::string client_id, std::string domain,
            std::optional<std::string> descriptorXml = std::nullopt);
  ~VkPushIOS() override;
  VkPushIOS(const VkPushIOS&) = delete;
  VkPushIOS& operator=(const VkPushIOS&) = delete;

  // Subscribes, at most once a minute, when there is an environment and the device takes any
  // notification style.
  void _regist();

  // "production", "development" or none, by the text steps above.
  static std::optional<std::string> pushEnvironment(std::string_view descriptorXml);

  const std::string app_id;
  const std::string client_id;
  const std::string domain;
  std::optional<std::string> apn_div;
  std::int64_t regDate = 0;  // whole seconds of the last _regist

 private:
  void tokenHandler(const std::string& token);

  std::unique_ptr<rt::RemoteNotifierSubscribeOptions> options;
  std::unique_ptr<rt::RemoteNotifier> notifier;
  std::unique_ptr<rt::UrlLoader> loader;
};
