#include "services/MyAnalytics.h"

#include "framework/Main.h"
#include "runtime/core/Event.h"

MyAnalytics::MyAnalytics(bool enableDebugLog) : SystemBaseClass("MyAnalytics", enableDebugLog) {
  sentUniqueEventList = readList(KEY_SENT_UNIQUE);
  sentUniqueStageEventList = readList(KEY_SENT_STAGE);
  for (auto& token : readList(KEY_WAITING)) waitingQueue.push_back(std::move(token));
  if (main) main->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { sendLoop(); }, 0, this);
}

MyAnalytics::~MyAnalytics() = default;

std::vector<std::string> MyAnalytics::readList(std::string_view key) const {
  std::vector<std::string> out;
  const std::string text = getFromDB(key, "").toText();
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

void MyAnalytics::sendLoop() {
  // While suspended, or while an event is in flight, the queue waits.
  if (!isActive || currentSendingEvent) return;
}

void MyAnalytics::onDeactivate() {
  SystemBaseClass::onDeactivate();
  if (currentSendingEvent) {
    waitingQueue.push_front(*currentSendingEvent);
    currentSendingEvent.reset();
  }
  std::string joined;
  for (const auto& token : waitingQueue) {
    if (!joined.empty()) joined += ",";
    joined += token;
  }
  setForDB(KEY_WAITING, joined, true);
}
