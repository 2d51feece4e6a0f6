/*
 * Runs the opt-in as a chain of asynchronous steps: authorisation, identifier, push. call() stores
 * the completion callback and starts the chain, and finishIdfa() is where identifier success and
 * failure meet before the push step. The waiting flags let through only the notice that the chain
 * is expecting. Completion is reported once the identifier and push flags are both set.
 */
#include "services/MyOptIn.h"

#include <exception>
#include <utility>

#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/StatusEvent.h"
#include "services/MyPushNotifications.h"
#include "services/VkPushIOS.h"

MyOptIn::MyOptIn(IdfaCallback idfaCompletionCallback, bool enableDebugLog, IFLogger* logger)
    : SystemBaseClass("MyOptIn", enableDebugLog, logger), _idfaCompletionCallback(std::move(idfaCompletionCallback)) {
  std::string version = "ERROR";
  try {
    version = rt::ExtensionContext::descriptorVersion(EXTENSION_ID);
    extension = rt::ExtensionContext::createExtensionContext(EXTENSION_ID);
    extension->addEventListener(rt::events::STATUS, [this](rt::Event& e) { onStatus(e); }, 0, this);
  } catch (const std::exception&) {
    // A throw while attaching the listener also drops the context, so a non-null extension is one
    // that can report back.
    extension.reset();
  }
  logInfo("MyOptIn() @ extension: " + version);
  // The desktop counts as supported without an extension, because idfaStep() supplies a dummy
  // identifier there.
  isSupportedPlatform = extension != nullptr || Device::isDesktop();
  if (!isSupportedPlatform) logInfo("この端末はサポートされていません。");
  logDebug("MyOptIn() @ trackingAuthorizationStatus: " + trackingStatus());
}

MyOptIn::~MyOptIn() {
  // The pending timer calls back into this object, so it must not outlive it.
  if (dummyGetIDFATimer != 0) rt::clearTimer(dummyGetIDFATimer);
}

std::string MyOptIn::trackingStatus() {
  if (!extension) return "unknown";
  try {
    return extension->call("getTrackingAuthorizationStatus").toText();
  } catch (const std::exception& e) {
    logError(std::string("trackingStatus() @ ") + e.what());
    return "unknown";
  }
}

void MyOptIn::call(std::function<void()> completionCallback) {
  if (optInCompleted()) return;
  logInfo("call() @ オプトイン実行");
  optInCompletionCallback = std::move(completionCallback);
  // trackingStatus() gives "unknown" when the extension is missing or fails, which skips the
  // dialog and goes straight to the identifier.
  if (Device::isIos() && extension && trackingStatus() == "notDetermined") {
    // Raised before the request so that a notice arriving during the call is accepted. If the call
    // throws, the flag is lowered and the chain falls through to idfaStep().
    waitingAuthorisation = true;
    try {
      extension->call("requestTrackingAuthorization");
      return;
    } catch (const std::exception& e) {
      logError(std::string("call() @ ") + e.what());
      waitingAuthorisation = false;
    }
  }
  idfaStep();
}

void MyOptIn::idfaStep() {
  waitingIdfa = true;
  if (Device::isDesktop()) {
    // A repeated call() replaces the pending timer, so only one dummy identifier arrives.
    if (dummyGetIDFATimer != 0) rt::clearTimer(dummyGetIDFATimer);
    dummyGetIDFATimer = rt::setTimeout(kDummyIdfaMs, [this] {
      dummyGetIDFATimer = 0;
      idfaCompleteHandler(std::string(DUMMY_IDFA));
    }, this);
    return;
  }
  if (!extension) return;  // nothing will answer: the chain stays incomplete for the run
  try {
    extension->call("requestIDFA");
  } catch (const std::exception& e) {
    logError("IDFAErrorHandler() @ IDFA 取得エラー");
    logError(e.what());
    _idfa = "";
    finishIdfa();
  }
}

void MyOptIn::onStatus(rt::Event& e) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&e);
  if (!status) return;
  // Each notice counts only while its step is waiting: a second "idfaComplete" after finishIdfa()
  // has lowered waitingIdfa is ignored.
  if (status->code() == STATUS_CHANGED && waitingAuthorisation) {
    waitingAuthorisation = false;
    logDebug("statusChanged() @ " + status->level());
    idfaStep();
  } else if (status->code() == IDFA_COMPLETE && waitingIdfa) {
    idfaCompleteHandler(status->level());
  } else if (status->code() == IDFA_ERROR && waitingIdfa) {
    logError("IDFAErrorHandler() @ IDFA 取得エラー");
    _idfa = "";
    finishIdfa();
  }
}

void MyOptIn::idfaCompleteHandler(const std::string& idfa) {
  if (!waitingIdfa) return;
  _idfa = idfa;
  logInfo("IDFACompleteHandler() @ IDFA: " + idfa);
  finishIdfa();
}

void MyOptIn::finishIdfa() {
  waitingIdfa = false;
  logInfo("IDFA_COMPLETE @ IDFA 処理完了");
  idfaCompletion = true;
  // On the usual path the push step is still open here, so this does nothing and the completion
  // comes later from pushCallback().
  checkCompletion();
  // After a failed request the callback still runs, with an empty identifier, so its receivers are
  // not left waiting.
  if (_idfaCompletionCallback) _idfaCompletionCallback(_idfa.value_or(""));
  optInPushNotification();
}

void MyOptIn::optInPushNotification() {
  logInfo("optInPushNotification()");
  // The push service is sealed in this game: it answers at once that nothing was registered.
  MainShori* shori = MainShori::instance();
  if (shori && shori->pushNotification) {
    // register_() answers before it returns, so the completion callback has normally run before
    // the iOS subscription below begins. With no push service, the other branch completes the step
    // in the same way.
    shori->pushNotification->register_([this](bool success) { pushCallback(success); });
  } else {
    pushCallback(false);
  }
  if (!Device::isIos()) {
    pushCompletion = true;
    return;
  }
  // Without the application object there are no push settings to subscribe with, so the flag stays
  // unset and a later run can ask.
  if (getFromDB("pushFlg", 0).toInt() == 1 || !main) return;
  vkPush = std::make_unique<VkPushIOS>(main->push_app_id, main->push_client_id, main->push_domain);
  vkPush->_regist();
  // Asked once per installation, whatever becomes of the request.
  setForDB("pushFlg", 1, true);
}

void MyOptIn::pushCallback(bool success) {
  logInfo(std::string("PUSH_COMPLETE @ プッシュ通知処理完了 => success: ") + (success ? "true" : "false"));
  pushCompletion = true;
  checkCompletion();
}

void MyOptIn::checkCompletion() {
  if (!optInCompleted()) return;
  logInfo("ALL_COMPLETE @ オプトイン処理完了");
  if (optInCompletionCallback) optInCompletionCallback();
}
