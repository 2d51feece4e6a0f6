/*
 * Connects to the attribution service once two independent conditions hold: the server has
 * switched it on and the identifier step has finished. The constructor prepares the extension and
 * asks the server; apiSuccessHandler() and setIDFA() each set their own flag and call connect(),
 * which goes through on whichever comes second. Apart from that,
 * registerAppForAdNetworkAttribution() keeps an iOS conversion count in the save store.
 */
#include "services/MyTenjin.h"

#include <cstdint>
#include <exception>

#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "framework/ServerSettings.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Runtime.h"
#include "services/ApiHelper.h"
#include "services/TenjinAppStoreType.h"

MyTenjin::MyTenjin(bool enableDebugLog) : SystemBaseClass("MyTenjin", enableDebugLog) {
  logInfo("MyTenjin() @ VERSION: " + std::string(VERSION) + ", extension: " + TenjinExtension::extensionVersion());
  if (!TenjinExtension::isSupported()) {
    isSupportedPlatform = false;
    logInfo("この端末はサポートされていません。");
    return;
  }
  API_KEY = main ? main->tenjin_api_key : "";
  if (!ServerSettings::validAttributionKey(API_KEY)) {
    isSupportedPlatform = false;
    logWarning("MyTenjin() @ attribution-key が設定されていないため動作しません。");
    return;
  }
  extension = std::make_unique<TenjinExtension>();
  try {
    extension->initialize(API_KEY);
    extension->setAppStoreType(TenjinAppStoreType::GOOGLEPLAY);
  } catch (const std::exception& e) {
    logError(std::string("MyTenjin() @ ") + e.what());
  }

  const std::string os = Device::isIos() ? "ios" : Device::isAndroid() ? "android" : "other";
  const std::string address =
      MyUtil::apiUrl(std::string(SWITCH_PATH) + "?app_id=" + std::to_string(main ? main->appID : 0) + "&os=" + os);
  // With no server to ask, isEnabled stays false and connect() skips for the whole run.
  if (address.empty()) {
    logWarning("MyTenjin() @ API サーバーが設定されていないため送信しません。");
    return;
  }
  apiHelper = std::make_unique<ApiHelper>("Tenjin_API");
  // The handler is set before the request goes out, so the answer has somewhere to land.
  apiHelper->successHandler = [this](const std::string& text) { apiSuccessHandler(text); };
  apiHelper->setUrl(address, true, 10, 10);
  apiHelper->sendRequest();
}

MyTenjin::~MyTenjin() = default;

void MyTenjin::apiSuccessHandler(const std::string& text) {
  logDebug("apiSuccessHandler() @ " + text);
  const std::int32_t status = apiHelper->httpStatusCode;
  if (status < 200 || status > 299) {
    // An error page says nothing about the switch: ask again after the retry delay.
    logWarning("apiSuccessHandler() @ サーバーがエラーを返しました。リトライします。 status: " + std::to_string(status));
    apiHelper->retryRequest();
    return;
  }
  try {
    // An empty answer and "0" both end here with no retry and no connection; any other text, such
    // as "1", switches the service on.
    if (text.empty()) {
      logWarning("apiSuccessHandler() @ 取得データが空のため終了。");
      return;
    }
    if (text == "0") {
      logInfo("apiSuccessHandler() @ サーバー側で機能が無効化されています。");
      return;
    }
    // Must be set before connect(), which tests it.
    isEnabled = true;
    connect();
    // Done for this run: the object goes (safe from inside its own callback).
    apiHelper->dispose();
    apiHelper.reset();
  } catch (const std::exception& e) {
    logError("apiSuccessHandler() @ 受信データが不正。リトライします。");
    logError(e.what());
    if (apiHelper) apiHelper->retryRequest();
  }
}

void MyTenjin::registerAppForAdNetworkAttribution() {
  if (!isSupportedPlatform || !extension || !Device::isIos()) return;
  try {
    const double now = rt::wallTime();
    // -1 stands for "never registered", so the registration below runs only until a first time has
    // been stored.
    double first = getFromDB("tenjinFirstTime", -1).toNumber();
    if (first == -1) {
      logInfo("RegisterAppForAdNetworkAttribution.");
      first = now;
      extension->registerAppForAdNetworkAttribution();
      // Stored once the call went through: a failure leaves the key as it was.
      setForDB("tenjinFirstTime", first);
    }
    // On the first successful call diff is 0, so the same call also raises the conversion value
    // from 0 to 1. Each later call inside the window adds one; after it the value stays as it is.
    const double diff = now - first;
    if (diff <= kConversionWindowMs) {
      logInfo("UpdateConversionValue. tenjinFirstTime:" + rt::numberToText(first) + ", now:" + rt::numberToText(now) +
              ", diff:" + rt::numberToText(diff));
      const std::int32_t value = getFromDB("conversionValue", 0).toInt() + 1;
      // The new value is stored only after the extension has taken it, so a throw leaves the old
      // count and the next call sends the same number again.
      extension->updateConversionValue(value);
      setForDB("conversionValue", value);
    }
  } catch (const std::exception& e) {
    logError("setUp() @ セットアップ処理でエラーが発生しました。");
    logError(e.what());
  }
}

// The identifier itself is not read: even the empty one that MyOptIn passes after a failure counts
// as the step being finished.
void MyTenjin::setIDFA(const std::string&) {
  if (!isSupportedPlatform) return;
  isFinishedIDFA = true;
  connect();
}

void MyTenjin::connect() {
  // Once connected, further calls do nothing, so both triggers can call this freely.
  if (!isSupportedPlatform || isConnected) return;
  if (!isEnabled) {
    logInfo("connect() @ セットアップが完了していないのでスキップ。");
    return;
  }
  if (!isFinishedIDFA) {
    logInfo("connect() @ IDFA を取得できていないのでスキップ。");
    return;
  }
  logInfo("connect() @ Tenjin 接続。");
  try {
    extension->connect();
    // Set only after the call returns, so a throw leaves a later connect() free to try again.
    isConnected = true;
  } catch (const std::exception& e) {
    logError(std::string("connect() @ ") + e.what());
  }
}
