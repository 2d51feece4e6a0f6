// The loader of the in-house wall of the game maker's other apps: its page is
// "/prof/index_ver3.php" on the API server, filling the wall's page area. Its view is made with
// the loader; a stop keeps the judgement, so a wall opened again shows a page that loaded well at
// once, without a new request; it always parks at y -2000.
#pragma once

#include <string>

#include "adverts/AdJishaLoader.h"

class AdAppJisha : public AdJishaLoader {
 public:
  static constexpr std::string_view PATH = "/prof/index_ver3.php";

  AdAppJisha(const std::string& domain, int appID, const std::string& vNo, int displayHeight,
             std::function<void()> complete, std::function<void()> error);

  // The address without its xram: app_id, v_no, width (always 620), height (display height - 120),
  // rtmVer, platform ("" with no host).
  static std::string pageUrl(const std::string& domain, int appID, const std::string& vNo, int displayHeight);

  void _stop() override;

 protected:
  bool hasGoodPage() const override { return ngFlg == 0; }
  int failureParkY() const override { return -2000; }
  bool ignoresPagesAfterFailure() const override { return false; }
};
