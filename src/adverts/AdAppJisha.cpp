/*
 * Fixes the wall's address at construction and leaves loading and judging to the base class, which
 * adds a new xram to each load.
 */
#include "adverts/AdAppJisha.h"

#include "framework/MyUtil.h"

std::string AdAppJisha::pageUrl(const std::string& domain, int appID, const std::string& vNo, int displayHeight) {
  // The page lays itself out 620 wide whatever the screen's width.
  return MyUtil::httpsUrl(domain, std::string(PATH) + "?app_id=" + std::to_string(appID) + "&v_no=" +
                                 MyUtil::escape(vNo) + "&width=620&height=" + std::to_string(displayHeight - 120) +
                                 "&rtmVer=" + std::to_string(runtimeVersion()) + "&platform=native");
}

AdAppJisha::AdAppJisha(const std::string& domain, int appID, const std::string& vNo, int displayHeight,
                       std::function<void()> complete, std::function<void()> error)
    : AdJishaLoader(pageUrl(domain, appID, vNo, displayHeight), std::move(complete), std::move(error)) {
  makeView(NativeWebViewPackage::TYPE_WALL);
}

// ngFlg stays as it is: at 0, the next _start places the view without loading. Clearing startFlg
// keeps a page that finishes later from being placed.
void AdAppJisha::_stop() {
  startFlg = 0;
  park(-2000);
}
