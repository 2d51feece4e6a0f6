/*
 * Turns the application descriptor into a push environment, subscribes for remote notifications
 * and passes the device token on to the registration server. The constructor settles the
 * environment and attaches the listeners; _regist then subscribes, and the token comes back later
 * through tokenHandler. With no environment the notifier is never made, which is what turns
 * _regist into a no-op.
 */
#include "services/VkPushIOS.h"

#include <cmath>
#include <utility>

#include "framework/MyUtil.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/AppDescriptor.h"
#include "runtime/platform/RemoteNotifier.h"
#include "runtime/platform/UrlLoader.h"
#include "runtime/platform/UrlVariables.h"

namespace {

constexpr std::string_view kTag = "VkPushIOS";

void eraseFirst(std::string& text, std::string_view what) {
  if (const std::size_t at = text.find(what); at != std::string::npos) text.erase(at, what.size());
}

// Found after the first character, as the descriptor tooling counts it.
bool holdsEntry(const std::string& text, std::string_view entry) {
  const std::size_t at = text.find(entry);
  // An entry at position 0 does not count, so a text that begins with the entry is treated as not
  // holding it.
  return at != std::string::npos && at > 0;
}

}  // namespace

std::optional<std::string> VkPushIOS::pushEnvironment(std::string_view descriptorXml) {
  std::string text;
  text.reserve(descriptorXml.size());
  for (std::size_t i = 0; i < descriptorXml.size(); ++i) {
    const char c = descriptorXml[i];
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') continue;
    // U+3000, the ideographic space, in UTF-8.
    if (descriptorXml.substr(i, 3) == "\xE3\x80\x80") {
      // The character takes three bytes: two are skipped here and the third by the loop's own
      // step.
      i += 2;
      continue;
    }
    text += c;
  }
  // The patterns hold no blanks, so this must follow the stripping above. "<array><!--
  // <string>development</string> --> <string>production</string></array>" becomes
  // "<array><string>production</string></array>", and the entry is then found at position 7. Left
  // in, a commented entry would match the searches below like a live one.
  eraseFirst(text, "<!--<string>development</string>-->");
  eraseFirst(text, "<!--<string>production</string>-->");
  if (holdsEntry(text, "<string>production</string>")) return "production";
  if (holdsEntry(text, "<string>development</string>")) return "development";
  return std::nullopt;  // "ERROR:app.xml": no environment, no subscription
}

VkPushIOS::VkPushIOS(std::string appId, std::string clientId, std::string host, std::optional<std::string> descriptorXml)
    : app_id(std::move(appId)), client_id(std::move(clientId)), domain(std::move(host)) {
  if (!descriptorXml) {
    const auto& descriptor = rt::AppDescriptor::application();
    descriptorXml = descriptor ? descriptor->xml : "";
  }
  // An unreadable descriptor has become an empty text by now, which yields no environment.
  apn_div = pushEnvironment(*descriptorXml);
  if (!apn_div) return;
  options = std::make_unique<rt::RemoteNotifierSubscribeOptions>();
  notifier = std::make_unique<rt::RemoteNotifier>();
  // Attached before any subscription, so the token cannot arrive unheard.
  notifier->addEventListener(
      rt::events::REMOTE_TOKEN,
      [this](rt::Event& e) { tokenHandler(static_cast<rt::RemoteNotificationEvent&>(e).data()); }, 0, this);
  // A push that arrives, and a change of the permission, need nothing of this game.
  notifier->addEventListener(rt::events::REMOTE_NOTIFICATION, [](rt::Event&) {}, 0, this);
  notifier->addEventListener(rt::events::REMOTE_STATUS, [](rt::Event&) {}, 0, this);
}

VkPushIOS::~VkPushIOS() = default;

void VkPushIOS::_regist() {
  if (!notifier) return;
  const auto now = static_cast<std::int64_t>(std::floor(rt::wallTime() / 1000));
  // regDate starts at 0, so the first call passes; a second one 59 seconds later is dropped, one
  // 60 seconds later goes through.
  if (now - regDate < kRegistGuardSec) return;
  // Stored before the style check, so a call on a device without notification styles uses up the
  // minute too.
  regDate = now;
  if (rt::RemoteNotifier::supportedNotificationStyles().empty()) return;
  notifier->subscribe(*options);
}

void VkPushIOS::tokenHandler(const std::string& token) {
  rt::UrlVariables query;
  query.add("registration_id", token);
  query.add("app_id", app_id);
  query.add("client_id", client_id);
  // Holds a value whenever a token arrives, since the listener is attached only once the
  // environment is known.
  query.add("apn_div", apn_div.value_or(""));
  const std::string address = MyUtil::httpsUrl(domain, std::string(REGIST_PATH) + "?" + query.encode());
  if (address.empty()) {
    Log::logWarning(kTag, "tokenHandler() @ プッシュ登録サーバーが設定されていないため送信しません。");
    return;
  }
  // One request, no time-out and no repeat; what the server answers is of no use to the game.
  if (!loader) loader = std::make_unique<rt::UrlLoader>();
  // The loader is a member, so it outlives this call and serves later tokens as well.
  loader->load(rt::UrlRequest(address));
}
