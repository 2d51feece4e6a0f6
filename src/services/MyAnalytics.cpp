/*
 * Delivers named events to the server one at a time from a queue that outlives the run. New events
 * are appended and stored at once; sendLoop, run on each frame event, takes the front one into
 * currentSendingEvent and gives its address to apiHelper. A 2xx answer leads to delivered(), which
 * records unique and first-time stage events so that later duplicates are dropped, and any other
 * answer is retried. Whenever currentSendingEvent or the queue changes for good, storeQueue must
 * follow, or the stored copy falls behind.
 */
#include "services/MyAnalytics.h"

#include <algorithm>

#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyUtil.h"
#include "framework/quillkit/Device.h"
#include "framework/quillkit/Str.h"
#include "runtime/core/Event.h"
#include "runtime/platform/UrlVariables.h"
#include "services/ApiHelper.h"

namespace {

// Accepts ASCII letters, digits and hyphens. Refusing commas matters beyond the address: the
// stored lists are joined with them, and a comma in a name would split it in two when read back.
bool isValidName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& item : list) {
    if (!out.empty()) out += ",";
    out += item;
  }
  return out;
}

// The stage flag is tested too, so a plain event that merely has "First" in its name can be sent
// repeatedly.
bool isFirstTimeStageEvent(const MyAnalyticsEvent& e) {
  return e.isStageEvent && e.eventName.find("First") != std::string::npos;
}

}  // namespace

MyAnalytics::MyAnalytics(bool enableDebugLog) : SystemBaseClass("MyAnalytics", enableDebugLog) {
  isProduction = Device::isIos() || Device::isAndroid();
  apiHelper = std::make_unique<ApiHelper>("MyAnalytics_API");
  // The answer's text is ignored; the status alone decides whether the event was delivered.
  apiHelper->successHandler = [this](const std::string&) { apiSuccessHandler(); };
  sentUniqueEventList = readList(KEY_SENT_UNIQUE);
  sentUniqueStageEventList = readList(KEY_SENT_STAGE);
  // The tokens come back in stored order, so an event that was in flight when the last run ended
  // is the first to go again.
  for (const auto& token : readList(KEY_WAITING)) waitingQueue.push_back(MyAnalyticsEvent::fromToken(token));
  // Without main there is no frame event: events are still queued and stored, but nothing sends
  // them.
  if (main) main->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { sendLoop(); }, 0, this);
}

MyAnalytics::~MyAnalytics() = default;

void MyAnalytics::sendEvent(std::string_view eventName) {
  // Underscores would fail the name check, so they are replaced first: "shop_open" is queued as
  // "shop-open".
  enqueue(MyAnalyticsEvent::plain(Str::replaceAll(eventName, "_", "-")), "sendEvent()");
}

void MyAnalytics::sendEventUnique(std::string_view eventName) {
  enqueue(MyAnalyticsEvent::unique(Str::replaceAll(eventName, "_", "-")), "sendEventUnique()");
}

void MyAnalytics::enqueue(MyAnalyticsEvent event, std::string_view op) {
  const std::string prefix(op);
  logInfo(prefix + " @ Event: " + event.eventName);
  if (!isValidName(event.eventName)) {
    logWarning(prefix + " @ 使用不可の文字が含まれているためイベントのため送信しません。 Event: " + event.eventName);
    // A refused name is never queued or stored, so it cannot block the events behind it.
    return;
  }
  waitingQueue.push_back(std::move(event));
  storeQueue();
}

void MyAnalytics::sendStageEvent(std::int32_t stageNo, bool isClearedEvent) {
  // Stage 7 cleared gives "Stage-First-007-Clear". The name is built from permitted characters, so
  // it goes to the queue without enqueue's check.
  waitingQueue.push_back(MyAnalyticsEvent::stage("Stage-First-" + Str::zeroPadding(stageNo, 3) + "-" +
                                                 (isClearedEvent ? "Clear" : "Begin")));
  storeQueue();
}

void MyAnalytics::sendLoop() {
  // While suspended, or while an event is in flight, the queue waits.
  if (!isActive || currentSendingEvent || waitingQueue.empty()) return;
  MyAnalyticsEvent event = std::move(waitingQueue.front());
  waitingQueue.pop_front();
  // A duplicate of something delivered already is dropped; it still takes this frame's turn.
  if ((event.isUnique && contains(sentUniqueEventList, event.eventName)) ||
      (isFirstTimeStageEvent(event) && contains(sentUniqueStageEventList, event.shortName))) {
    logDebug("sendLoop() @ 送信済みのため破棄します。 Event: " + event.logName());
    // Stores the queue without the duplicate, which would otherwise come back on the next run.
    storeQueue();
    return;
  }
  // Built before the event is moved from on the next line. Repeats use this same address, so the
  // values in it are those of the first attempt.
  const std::string address = requestUrl(event);
  currentSendingEvent = std::move(event);
  // With retry on, apiHelper repeats I/O errors and time-outs by itself; only unusable answers
  // come back to apiSuccessHandler.
  apiHelper->setUrl(address, true, kTimeoutSec, kRetryDelaySec);
  if (!isProduction) {
    logInfo("iOS または Android 環境ではないので実際には送信しません。");
    // On other platforms the event is treated as delivered, including its entry in the lists of
    // sent names, so the queue and duplicate handling run as usual without a request.
    delivered();
    return;
  }
  if (address.empty()) {
    // No server chosen: the event stays in flight (and stored) until the next suspension or run.
    logWarning("sendLoop() @ API サーバーが設定されていないため送信しません。");
    return;
  }
  apiHelper->sendRequest();
}

void MyAnalytics::apiSuccessHandler() {
  const std::int32_t status = apiHelper->httpStatusCode;
  // 204 counts as delivered, 302 and 500 do not. A status of -1, when none was reported, also
  // leads to a retry.
  if (status < 200 || status > 299) {
    // An error page is not a delivery: the event goes again after the retry delay.
    logWarning("apiSuccessHandler() @ サーバーがエラーを返しました。リトライします。 status: " + std::to_string(status));
    apiHelper->retryRequest();
    return;
  }
  delivered();
}

void MyAnalytics::delivered() {
  if (!currentSendingEvent) return;
  const MyAnalyticsEvent event = std::move(*currentSendingEvent);
  // Emptied before storeQueue below, which would otherwise write the delivered event back as still
  // in flight.
  currentSendingEvent.reset();
  logInfo("イベント送信完了 @ Event: " + event.logName());
  if (event.isUnique && !contains(sentUniqueEventList, event.eventName)) {
    sentUniqueEventList.push_back(event.eventName);
    // The sent name is stored before the queue loses the event. If a run ends between the two, the
    // leftover copy is recognised as a duplicate and dropped.
    storeList(KEY_SENT_UNIQUE, sentUniqueEventList);
  }
  if (isFirstTimeStageEvent(event) && !contains(sentUniqueStageEventList, event.shortName)) {
    sentUniqueStageEventList.push_back(event.shortName);
    storeList(KEY_SENT_STAGE, sentUniqueStageEventList);
  }
  storeQueue();
}

std::string MyAnalytics::requestUrl(const MyAnalyticsEvent& event) const {
  rt::UrlVariables query;
  query.add("app_id", std::to_string(main ? main->appID : 0));
  // Anything that is not iOS is reported as "2", desktop runs included.
  query.add("os", Device::isIos() ? "1" : "2");
  query.add("v_no", MainShori::vNo);
  query.add("event_user_kubun", std::to_string(getFromDB("event_user_kubun", 0).toInt()));
  // The date is left out of the query unless the stored install value is 1.
  if (getFromDB("install", 0).toInt() == 1) query.add("install_date", textFromDB("install_date_label"));
  query.add("prefix", event.eventName);
  // Every value is percent-encoded: the stored ones come from a file that may be damaged.
  return MyUtil::apiUrl(std::string(EVENT_PATH) + "?" + query.encode());
}

void MyAnalytics::onDeactivate() {
  SystemBaseClass::onDeactivate();
  // The request is stopped before its event is put back, so a late answer cannot mark a queued
  // event as delivered.
  apiHelper->abortRequest();
  if (currentSendingEvent) {
    // Back to the front, so the original order holds when sending resumes.
    waitingQueue.push_front(std::move(*currentSendingEvent));
    currentSendingEvent.reset();
  }
  storeQueue();
}

// Lists the waiting events only; one in flight is not included, unlike in the stored queue.
std::vector<std::string> MyAnalytics::waitingTokens() const {
  std::vector<std::string> out;
  for (const auto& e : waitingQueue) out.push_back(e.token());
  return out;
}

// A missing value reads as empty text without a warning; a stored value of another type gives a
// warning and empty text.
std::string MyAnalytics::textFromDB(std::string_view key) const {
  const rt::Value v = getFromDB(key, "");
  if (v.isText()) return v.toText();
  logWarning("textFromDB() @ 保存データが文字列ではありません: " + std::string(key));
  return "";
}

// Splits the stored text at its commas and skips damaged pieces instead of giving up the list:
// "A,,B" yields "A" and "B" with one warning.
std::vector<std::string> MyAnalytics::readList(std::string_view key) const {
  std::vector<std::string> out;
  const std::string text = textFromDB(key);
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Only damage leaves an empty piece (or a bare marker) in a stored list.
    if (piece.empty() || piece == "*" || piece == "#") {
      logWarning("readList() @ 保存データの空の項目を読み飛ばします: " + std::string(key));
    } else {
      out.push_back(std::move(piece));
    }
    // Tested after the piece is handled, so the last one, which no comma follows, is kept.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

void MyAnalytics::storeList(std::string_view key, const std::vector<std::string>& list) {
  setForDB(key, joined(list), true);
}

// The stored queue always holds what has not been delivered, the event in flight first: a run that
// ends without a suspension (a crash) neither loses new events nor sends delivered ones again.
void MyAnalytics::storeQueue() {
  std::vector<std::string> tokens;
  if (currentSendingEvent) tokens.push_back(currentSendingEvent->token());
  for (const auto& e : waitingQueue) tokens.push_back(e.token());
  storeList(KEY_WAITING, tokens);
}
