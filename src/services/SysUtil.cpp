/*
 * Forwards the page openers to MyUtil and keeps the player's identifier in the application's save
 * data. getUserId looks in the save first and makes an identifier only when no non-empty text is
 * held, so repeated calls give the same value.
 */
#include "services/SysUtil.h"

#include <string_view>

#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Random.h"

namespace {

constexpr std::string_view kTag = "SysUtil";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

void SysUtil::openReview() { MyUtil::_review(); }

void SysUtil::openUrl(std::string_view url) { MyUtil::webOpen(url); }

void SysUtil::openContact() {
  // The page's query carries the user identifier that only a server-access component holds.
  Log::logError(kTag, "openContact() @ 問い合わせを使うには ServerAccessManager が必要。");
}

std::string SysUtil::getUserId() {
  Main* app = Main::getInstance();
  // Without an application or loaded save data the answer is empty and nothing is made, so no
  // identifier is handed out that could not be stored.
  if (!app || !app->so || !app->so->data) return "";
  const rt::Value held = app->so->data->get("qm_user_id");
  if (held.isText() && !held.text().empty()) return held.text();
  std::string id;
  for (int i = 0; i < kUserIdLength; ++i) {
    // The upper bound is the last index, 51 for the 52 letters.
    id += kLetters[static_cast<std::size_t>(Random::range(0, static_cast<int>(kLetters.size()) - 1))];
  }
  app->so->data->set("qm_user_id", id);
  app->so->flush();
  return id;
}
