// The page loader of an in-house web advert (jisha: our own): it owns the advert's web view,
// builds the page's address, loads it with a fresh "xram" number each time, judges the page by
// its title, places the view over the page rectangle or parks it above the screen, and keeps the
// advert's links out of the view: once the page that was loaded has finished, a link pressed in it
// opens in the system browser and the advert stays. The full-screen advert (AdZengamen) and the
// wall (AdAppJisha) differ in a few rules, which they answer below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "adverts/NativeWebViewPackage.h"
#include "runtime/core/EventDispatcher.h"

class AdJishaLoader : public rt::Tracked {
 public:
  // complete: the clip's _complete (the view lies over a good page); error: its _error.
  AdJishaLoader(std::string adUrl, std::function<void()> complete, std::function<void()> error);
  ~AdJishaLoader() override;

  // Stores the page rectangle (design units, cut to whole numbers) and sets setFlg.
  virtual void _set(double x, double y, double width, double height);
  // Shows a good page already loaded at once, or loads the page anew.
  void _start();
  // Parks the view and clears startFlg (and what the kind of advert forgets at a stop).
  virtual void _stop() = 0;

  // A page fails by its title: empty, or "404", "Not" or "ページが" first found at position 1 or
  // later (case-sensitive), so "Not Found" passes and "404 Not Found" fails.
  static bool titleFails(std::string_view title);
  // The part of a location before its first "&xram=" (all of it when absent or at position 0).
  static std::string withoutXram(std::string_view location);
  // The whole-number runtime version for the addresses: "33.1" gives 33, anything unreadable 0.
  static int runtimeVersion();
  // The clip's own display size: the design area widened or heightened to the screen's shape, the
  // design area itself on the desktop; the wall caps the height at 1120 + 160.
  struct Size {
    double width = 640;
    double height = 1120;
  };
  static Size displaySize(bool capHeight);

  std::unique_ptr<NativeWebViewPackage> webView;
  std::string adUrl;      // the page's address without its xram
  std::string adUrl_ram;  // the address last loaded
  int ngFlg = 99;         // the page's judgement: 99 not judged, 0 good, 1 failed
  int compFlg = 0;        // 1 once a good page has finished loading
  int startFlg = 0;       // 1 from _start to _stop
  int setFlg = 0;         // 1 once the page rectangle is set
  int adX = 0, adY = 0, adW = 0, adH = 0;

 protected:
  // Makes the view (type "zengamen" or "wall") and listens to it; the judgement starts afresh.
  void makeView(std::string_view type);
  void park(int y);
  void place();

  // A good page is loaded and may be shown at once.
  virtual bool hasGoodPage() const = 0;
  // Where the view waits after a failure.
  virtual int failureParkY() const = 0;
  // A page that finishes after a failure is not looked at.
  virtual bool ignoresPagesAfterFailure() const = 0;

 private:
  void onComplete();
  void onError();
  void onLocationChanging(rt::Event& e);
  void failed();

  std::function<void()> complete_, error_;
};
