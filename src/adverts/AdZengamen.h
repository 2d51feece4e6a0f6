// The loader of the in-house full-screen advert: its page is "/app_cm/300x250_disp_ver2.php" on
// the API server, 480 x 400 at the clip's placeholder. Its view is made at the first start; a stop
// forgets the judgement, so the next start loads again; a page that finishes after a failure is
// not looked at.
#pragma once

#include <string>

#include "adverts/AdJishaLoader.h"

class AdZengamen : public AdJishaLoader {
 public:
  static constexpr std::string_view PATH = "/app_cm/300x250_disp_ver2.php";

  AdZengamen(const std::string& domain, int appID, const std::string& vNo, int displayWidth, int displayHeight,
             std::function<void()> complete, std::function<void()> error);

  // The address without its xram: app_id, d_h, d_w, v_no, rtmVer, platform ("" with no host).
  static std::string pageUrl(const std::string& domain, int appID, const std::string& vNo, int displayWidth,
                             int displayHeight);

  // Also makes the view when there is none, and parks it over the rectangle's column.
  void _set(double x, double y, double width, double height) override;
  void _stop() override;

 protected:
  bool hasGoodPage() const override { return compFlg == 1; }
  int failureParkY() const override { return -1000; }
  bool ignoresPagesAfterFailure() const override { return true; }
};
