// The system facade of links and shortcuts that scenes reach directly: the review page, the
// inquiry page and the player's user identifier. A static class, never instantiated.
#pragma once

#include <string>
#include <string_view>

class SysUtil {
 public:
  SysUtil() = delete;

  // Opens the game's review page on the API host ("/api_v1/review.php?app_id=126"); with no host
  // set it only logs. The same page as MyUtil::_review, which it uses.
  static void openReview();
  // Opens the address in the system browser; a failure is ignored.
  static void openUrl(std::string_view url);
  // Opens the inquiry page, which needs the game's server-access component. This game has none,
  // so the call logs why it cannot open and returns: it is called from taps and never throws.
  static void openContact();
  // The user identifier under the save key "qm_user_id"; made (16 letters a-z, A-Z), stored and
  // flushed on first need.
  static std::string getUserId();

  static constexpr int kUserIdLength = 16;
};
