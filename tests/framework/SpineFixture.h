// Fixtures of the start-up and scene-controller tests: an empty app-storage folder per test with
// the file store forgotten between runs, the game's art, an advert source that can have adverts
// ready, probe scenes that write what the controller asks of them, and a bare application object
// for tests of the controller alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "adverts/AdManager.h"
#include "framework/GameArt.h"
#include "framework/IFScene.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "runtime/core/Amf3.h"
#include "runtime/display/MovieClip.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Directories.h"
#include "runtime/testing/TempDir.h"
#include "runtime/launch/LaunchOptions.h"
#include "savedata/DataIkouPop.h"
#include "savedata/MyFileObject.h"

namespace spine {

// An empty app-storage folder, the default options and the game's art.
class AppFolder {
 public:
  AppFolder() {
    rt::Directories::setAppStorage(dir.path());
    rt::LaunchOptions::setCurrent(rt::LaunchOptions{});
    MyFileObject::test_NewRun();
    DataIkouPop::close();
    static const bool art = GameArt::loadAll() > 0;
    EXPECT_TRUE(art) << "the game's library files";
  }
  ~AppFolder() {
    MyFileObject::test_NewRun();
    rt::LaunchOptions::setCurrent(rt::LaunchOptions{});
    rt::Directories::resetToDefaults();
  }
  // The save map as the primary file holds it now.
  rt::ObjectPtr primaryOnDisk() const {
    std::ifstream in(dir.path() / "kumipa2_prim", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return nullptr;
    return rt::amf3Decode(bytes).object();
  }
  // The save map of the newer of the store's two copies (a save during a suspension, or at the
  // end of a run, goes to the second one).
  rt::ObjectPtr newestOnDisk() const {
    const rt::ObjectPtr prim = primaryOnDisk();
    std::ifstream in(dir.path() / "shared-objects" / "kumipa2_seco.amf", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const rt::ObjectPtr seco = bytes.empty() ? nullptr : rt::amf3Decode(bytes).object();
    if (!prim || !seco) return prim ? prim : seco;
    return seco->get("savelastIterator").toInt() > prim->get("savelastIterator").toInt() ? seco : prim;
  }

  rt::testkit::TempDir dir;
};

// An advert source with adverts that a test makes ready; it notes what the controller asks.
class ScriptedAds : public AdManager {
 public:
  bool sinsa = false;
  bool interMCShown = false;
  bool videoReady = false;
  bool rectanReady = false;
  bool playing = false;
  std::vector<std::string> calls;
  VideoResultCallback pending;

  bool isSinsaMode() const override { return sinsa; }
  bool isReadyInterstitial() override { return videoReady; }
  bool isReadyInterAdRectan() const override { return rectanReady; }
  bool _is_disp_interAdMC() const override { return interMCShown; }
  bool zengamenShown = false;  // the in-house full-screen advert is on screen
  bool _is_disp_jishaZengamen() const override { return zengamenShown; }
  bool _start_interAdMC(const std::string& kubun) override {
    calls.push_back("_start_interAdMC " + kubun);
    if (!rectanReady) return false;
    interMCShown = true;
    return true;
  }
  void playInterstitial(const std::string& eventName, VideoResultCallback cb, const std::string& kubun) override {
    calls.push_back("playInterstitial " + eventName + " " + kubun);
    if (!videoReady) {
      cb("failed");
      return;
    }
    playing = true;
    pending = std::move(cb);
  }
  bool isPlayingInterstitial() const override { return playing; }
  // The video closes with a result.
  void endVideo(const std::string& result) {
    playing = false;
    auto cb = std::exchange(pending, nullptr);
    if (cb) cb(result);
  }
  void unHideAllAds() override { calls.push_back("unHideAllAds"); }
  void closeAllAdsAndJisha() override { calls.push_back("closeAllAdsAndJisha"); }
};

// What the probe scenes were asked, in order ("ProbeA._start").
inline std::vector<std::string>& sceneLog() {
  static std::vector<std::string> log;
  return log;
}
inline int countOf(const std::string& entry) {
  return static_cast<int>(std::count(sceneLog().begin(), sceneLog().end(), entry));
}

class Probe : public rt::MovieClip, public IFScene {
 public:
  explicit Probe(std::string name) : tag(std::move(name)) {
    sceneLog().push_back(tag + ".new");
    addChild(std::make_shared<rt::MovieClip>());
  }
  void _start() override { sceneLog().push_back(tag + "._start"); }
  void play_loop(rt::Event&) override {}
  void _remove() override { sceneLog().push_back(tag + "._remove"); }
  void _delete() override { sceneLog().push_back(tag + "._delete"); }
  void _taiki() override { sceneLog().push_back(tag + "._taiki"); }
  void _fukki() override { sceneLog().push_back(tag + "._fukki"); }
  void _chudan() override { sceneLog().push_back(tag + "._chudan"); }
  void _active() override { sceneLog().push_back(tag + "._active"); }
  std::string tag;
};
struct ProbeA : Probe {
  ProbeA() : Probe("ProbeA") {}
};
struct ProbeB : Probe {
  ProbeB() : Probe("ProbeB") {}
};
struct ProbeC : Probe {
  ProbeC() : Probe("ProbeC") {}
};
struct NeverRegistered : Probe {
  NeverRegistered() : Probe("NeverRegistered") {}
};

// The application object with none of the start-up: a root for a controller under test.
class BareMain : public Main {
 public:
  BareMain() : Main(Bare{}) {}
};

// A bare root on the stage, a store of the file kind, an advert source and one controller with
// the three probe classes registered and the default gate of the game.
class ControllerRig {
 public:
  explicit ControllerRig(double fps = 24) : harness(fps) {
    sceneLog().clear();
    main = harness.start<BareMain>();
    main->so = MyFileObject::getLocal(main->appPrefix);
    ads = std::make_unique<ScriptedAds>();
    controller = std::make_unique<SceneController>(main.get(), ads.get(), [this](const SceneClass* b, const SceneClass* n) {
      policyAsked.push_back(SceneClass::printedName(b) + " -> " + SceneClass::printedName(n));
      return policy;
    });
    controller->set_fps_ok_per(80);
    controller->set_fps_ok_sec(1);
    for (const SceneClass* c : {SceneClass::of<ProbeA>(), SceneClass::of<ProbeB>(), SceneClass::of<ProbeC>()}) {
      controller->registScence(c);
    }
  }
  ~ControllerRig() {
    controller.reset();
    ads.reset();
    main.reset();
  }
  // Shows A and runs until it has started.
  void startOn(const SceneClass* c) {
    controller->toScene(c);
    ASSERT_TRUE(harness.stepUntil([&] { return controller->getStartScene() != nullptr; }, 100));
    harness.step(10);  // the cover has lifted
    sceneLog().clear();
  }
  // The frame in which `entry` is first logged, stepping at most `limit` frames; -1 if never.
  int frameOf(const std::string& entry, int limit = 200) {
    for (int i = 0; i <= limit; ++i) {
      if (countOf(entry) > 0) return i;
      harness.step();
    }
    return -1;
  }

  AppFolder folder;
  rt::Harness harness;
  std::shared_ptr<BareMain> main;
  std::unique_ptr<ScriptedAds> ads;
  std::unique_ptr<SceneController> controller;
  bool policy = false;
  std::vector<std::string> policyAsked;
};

}  // namespace spine
