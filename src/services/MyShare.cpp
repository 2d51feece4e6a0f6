/*
 * Opens the native share sheet and keeps the app paused while it is up. shareStrImage() pauses the
 * app through MainShori before the native call, and onStatus() resumes it on the close notice. A
 * request that throws gets no such notice, so the catch block resumes the app itself. On an
 * unsupported device a request returns before any pause begins.
 */
#include "services/MyShare.h"

#include <exception>

#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyUtil.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/StatusEvent.h"
#include "runtime/render/PngCodec.h"
#include "services/ExtensionVersion.h"

MyShare::MyShare(std::optional<std::string>, std::optional<std::string>, bool enableDebugLog)
    : SystemBaseClass("MyShare", enableDebugLog) {
  logInfo("MyShare() @ VERSION: " + std::string(VERSION) + ", extension: " + extensionVersion(EXTENSION_ID));
  isSupportedPlatform = rt::ExtensionContext::isSupported(EXTENSION_ID);
  if (isSupportedPlatform) {
    try {
      extension = rt::ExtensionContext::createExtensionContext(EXTENSION_ID);
    } catch (const std::exception& e) {
      logError(std::string("MyShare() @ ") + e.what());
      // A context that cannot be created is treated as an unsupported device, so the listener
      // below is never attached to a null extension.
      isSupportedPlatform = false;
    }
  }
  if (!isSupportedPlatform) {
    logInfo("この端末はサポートされていません。");
    return;
  }
  extension->addEventListener(rt::events::STATUS, [this](rt::Event& e) { onStatus(e); }, 0, this);
}

// Defined here because the header only forward-declares ExtensionContext, and unique_ptr needs the
// full type to delete it.
MyShare::~MyShare() = default;

std::string MyShare::shareText(const std::string& msg) const {
  const Main* m = Main::getInstance();
  // Without the application object the first line is empty, but the message and link keep their
  // places.
  return (m ? m->appName : std::string()) + "\n" + msg + "\n" + "アプリ→" + MyUtil::storeLink();
}

void MyShare::_send_for_image(const std::string& msg, std::shared_ptr<rt::BitmapData> img) {
  shareStrImage(shareText(msg), std::move(img));
}

void MyShare::shareStrImage(const std::string& msg, std::shared_ptr<rt::BitmapData> img,
                            std::optional<std::string> url) {
  logDebug("shareStrImage() @ msg: " + msg);
  logDebug(std::string("shareStrImage() @ img: ") + (img ? "あり" : "null"));
  logDebug("shareStrImage() @ url: " + url.value_or("null"));
  if (!isSupportedPlatform || !extension) {
    logInfo("この端末はサポートされていません。");
    return;
  }
  // The pause starts before the request, so a close notice cannot come ahead of it.
  if (MainShori* shori = MainShori::instance()) shori->deactivate();
  try {
    // The picture crosses to the native side as PNG bytes.
    rt::Value picture(nullptr);
    // Encoding happens inside the try, so a failure here also ends the pause. Without a picture
    // the value stays null.
    if (img) picture = rt::Value(std::make_shared<rt::ByteArray>(rt::ByteArray{rt::PngCodec::encode(*img)}));
    // A missing url is sent as null, so the argument count stays the same.
    extension->call("share", msg, picture, url ? rt::Value(*url) : rt::Value(nullptr));
  } catch (const std::exception& e) {
    logError("toShare でERROR発生");
    logError(e.what());
    // No close notice follows a request that failed at once: end the pause here.
    if (MainShori* shori = MainShori::instance()) shori->activate();
  }
}

void MyShare::onStatus(rt::Event& e) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&e);
  if (!status) return;
  logDebug("onStatus() @ type: " + status->code() + ", " + status->level());
  if (status->code() == CLOSED) {
    if (MainShori* shori = MainShori::instance()) shori->activate();
  }
}
