// The opt-in chain (`optIn` of MainShori): on iOS the tracking-authorisation dialog while the
// player has not decided, then the advertising identifier (handed on through the identifier
// callback to attribution and the adverts), then the push step. The scene controller starts it
// with call() when the title is left; its completion is one condition of the resume interstitial.
// Every run starts incomplete.
//
// On the desktop no extension answers: the identifier is "Dummy_IDFA", 1000 ms after the call.
// The push step completes at once (push through the push service is sealed in this game); on iOS
// it then asks for the remote-notification subscription once per installation (save key
// "pushFlg"), through a VkPushIOS that the chain keeps for the run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/core/TimerQueue.h"

namespace rt {
class ExtensionContext;
}
class VkPushIOS;

class MyOptIn : public SystemBaseClass {
 public:
  using IdfaCallback = std::function<void(const std::string& idfa)>;

  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.IDFA";
  static constexpr std::string_view DUMMY_IDFA = "Dummy_IDFA";
  static constexpr std::int64_t kDummyIdfaMs = 1000;
  // The extension's notices (status codes; the level carries the identifier or the new status).
  static constexpr std::string_view STATUS_CHANGED = "trackingAuthorizationStatusChanged";
  static constexpr std::string_view IDFA_COMPLETE = "idfaComplete";
  static constexpr std::string_view IDFA_ERROR = "idfaError";

  explicit MyOptIn(IdfaCallback idfaCompletionCallback, bool enableDebugLog = false, IFLogger* logger = nullptr);
  ~MyOptIn() override;

  // Starts the chain unless it has completed; a call while waiting starts it again.
  void call(std::function<void()> completionCallback = {});
  // Both the identifier step and the push step have finished.
  bool optInCompleted() const { return idfaCompletion && pushCompletion; }
  void optInPushNotification();

 private:
  std::string trackingStatus();
  void idfaStep();
  void onStatus(rt::Event& e);
  void idfaCompleteHandler(const std::string& idfa);
  void finishIdfa();
  void pushCallback(bool success);
  void checkCompletion();

  bool idfaCompletion = false;
  bool pushCompletion = false;
  std::optional<std::string> _idfa;
  IdfaCallback _idfaCompletionCallback;
  std::function<void()> optInCompletionCallback;
  std::unique_ptr<rt::ExtensionContext> extension;
  rt::TimerId dummyGetIDFATimer = 0;
  bool waitingAuthorisation = false;
  bool waitingIdfa = false;
  // Kept for the run: its token notice must find it alive.
  std::unique_ptr<VkPushIOS> vkPush;
};
