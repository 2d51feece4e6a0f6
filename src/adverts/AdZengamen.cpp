/*
 * Builds the advert page's address from the app id, version and display size, and moves the web
 * view between its parking places as the advert is set and stopped.
 */
#include "adverts/AdZengamen.h"

#include "framework/MyUtil.h"

std::string AdZengamen::pageUrl(const std::string& domain, int appID, const std::string& vNo, int displayWidth,
                                int displayHeight) {
  // Only the version is free text and gets escaped; the other values are numbers.
  return MyUtil::httpsUrl(domain, std::string(PATH) + "?app_id=" + std::to_string(appID) + "&d_h=" +
                             std::to_string(displayHeight) + "&d_w=" + std::to_string(displayWidth) +
                             "&v_no=" + MyUtil::escape(vNo) + "&rtmVer=" + std::to_string(runtimeVersion()) +
                             "&platform=native");
}

AdZengamen::AdZengamen(const std::string& domain, int appID, const std::string& vNo, int displayWidth,
                       int displayHeight, std::function<void()> complete, std::function<void()> error)
    : AdJishaLoader(pageUrl(domain, appID, vNo, displayWidth, displayHeight), std::move(complete), std::move(error)) {}

void AdZengamen::_set(double x, double y, double width, double height) {
  AdJishaLoader::_set(x, y, width, height);
  // The view is made once and reused by later calls; it must exist before it is parked.
  if (!webView) makeView(NativeWebViewPackage::TYPE_ZENGAMEN);
  park(-1000);
}

void AdZengamen::_stop() {
  ngFlg = 99;
  // Clearing this makes hasGoodPage false until another page has been judged good.
  compFlg = 0;
  startFlg = 0;
  // Parked apart from the set rectangle's place, so that a later start loads the page again.
  park(-2000);
}
