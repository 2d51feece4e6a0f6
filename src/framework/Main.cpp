#include "framework/Main.h"

#include <algorithm>

#include "adverts/AdManager.h"
#include "framework/BitmapDataMaster.h"
#include "framework/MainShori.h"
#include "framework/MyClickManager.h"
#include "framework/Pro.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/ServerSettings.h"
#include "framework/SoundDG.h"
#include "framework/SoundMaster.h"
#include "framework/quillkit/Log.h"
#include "puzzle/GameScene.h"
#include "runtime/core/NumberText.h"
#include "runtime/display/Stage.h"
#include "runtime/launch/LaunchOptions.h"
#include "savedata/MyFileObject.h"
#include "savedata/MySqlLite.h"
#include "savedata/Tables.h"
#include "savedata/TextManager.h"
#include "screens/EndingScene.h"
#include "screens/SelectScene.h"
#include "screens/StartScene.h"
#include "screens/TitleScene.h"
#include "screens/ViewScene.h"
#include "services/MyDB.h"
#include "services/ServerAccessEvent.h"

Main* Main::instance_ = nullptr;

namespace {

constexpr int kWorlds = 7;
constexpr int kStages = 5;
constexpr int kChudanCells = 51;  // progress cells of one stage, indices 0-50

// An array indexed by world 1-7, then stage 1-5 (index 0 holds nothing), of what make() gives.
template <class F>
rt::ArrayPtr byWorldAndStage(F make) {
  auto worlds = rt::Array::make();
  for (int w = 1; w <= kWorlds; ++w) {
    auto stages = rt::Array::make();
    for (int s = 1; s <= kStages; ++s) stages->set(s, make());
    worlds->set(w, rt::Value(stages));
  }
  return worlds;
}

rt::Value zeros(int n) {
  auto a = rt::Array::make();
  for (int i = 0; i < n; ++i) a->push(0);
  return rt::Value(a);
}

}  // namespace

// Step 0, the field defaults: the lifecycle service (which finds no application object yet) and
// the install-ping sender come with the fields.
Main::Main()
    : titleSceneClass(SceneClass::of<TitleScene>()),
      mainShori(std::make_unique<MainShori>()),
      myDB(std::make_unique<MyDB>()) {
  // 1. The first application object registers; a second one stops here.
  if (instance_) return;
  instance_ = this;
  if (!stage()) return;  // not the document root: a bare application object
  startUp();
}

Main::Main(Bare)
    : titleSceneClass(SceneClass::of<TitleScene>()),
      mainShori(std::make_unique<MainShori>()),
      myDB(std::make_unique<MyDB>()) {
  if (!instance_) instance_ = this;
}

void Main::startUp() {
  startedUp_ = true;
  // The hosts are settings, read with the fields (step 0); none unless one was given.
  const ServerSettings settings = ServerSettings::load();
  domain = settings.apiHost;
  push_domain = settings.pushHost;
  tenjin_api_key = settings.attributionKey;
  web_domain = settings.webHost;
  adNetworkMarker = settings.adNetworkMarker;

  // 2. The save store, loaded when getLocal returns: the file store, or the SQLite store when the
  // game was started with it (the two keep separate data).
  useSqlStore_ = rt::LaunchOptions::current().saveStore == "sqlite";
  if (useSqlStore_) {
    so = MySqlLite::getLocal(appPrefix);
  } else {
    so = MyFileObject::getLocal(appPrefix);
  }

  // 3. Runtime set-up and the frame rate.
  mainShori->init();

  // 4. The advert coordinator and its switches.
  adManager = std::make_unique<AdManager>();
  adManager->useJishaZengamen();
  adManager->useJishaWall("JishaH", "JishaC", "JishaT");
  adManager->useInterAdMC([this](bool video, const std::string& kubun) { interAdStartCallback(video, kubun); },
                          [this](bool video, const std::string& kubun) { interAdEndCallback(video, kubun); });
  adManager->setHouchiOn(true);
  adManager->setChudanFukkiOn(true);

  // 5. The scene controller with the default gate (80 % of the frames of 1 s) and the scenes.
  sceneController = std::make_unique<SceneController>(
      this, adManager.get(),
      [this](const SceneClass* before, const SceneClass* next) { return interAdCheckCallback(before, next); });
  sceneController->set_fps_ok_per(80);
  sceneController->set_fps_ok_sec(1);
  sceneController->registScence(SceneClass::of<StartScene>());
  sceneController->registScence(SceneClass::of<SelectScene>());
  sceneController->registScence(SceneClass::of<GameScene>());
  sceneController->registScence(SceneClass::of<ViewScene>());
  sceneController->registScence(SceneClass::of<TitleScene>());
  sceneController->registScence(SceneClass::of<EndingScene>());

  // 6-9. Taps, the display offset (from the fitted height), sound, the bitmap cache.
  myClickManager = std::make_unique<MyClickManager>();
  pro = std::make_unique<Pro>(this);
  soundMaster = std::make_unique<SoundMaster>(this);
  SoundDG::regist();
  soundMaster->muteSet();
  soundMaster->initMasterVolume();
  bitmapDataMaster = std::make_unique<BitmapDataMaster>(this);

  // 10-11. The tables read their files from the text store, which loads them in the background.
  _tables = std::make_unique<Tables>(
      [this](std::string_view file) { return textManager ? textManager->getLoadText(file) : std::string(); });
  textManager = std::make_unique<TextManager>();
  for (const char* file : {"stage.txt", "rinsetu_1.txt", "rinsetu_2.txt", "rinsetu_3.txt", "rinsetu_4.txt",
                           "rinsetu_5.txt", "rinsetu_6.txt", "rinsetu_7.txt"}) {
    textManager->addFile(file);
  }

  // 12. Frame counts from the runtime's rate.
  computeFrameCounts();

  // 13. A first start gets its save data, on disk before anything reports the install.
  if (so->data->get("ini").toInt() == 0) {
    writeFirstRunData();
    so->flush();
  }

  // 14. The install ping.
  myDB->_install(so);

  // 15-16. The first scene, with the one-time gate of 60 % within 0.1 s.
  sceneController->onetime_set_fps_ok_per(60);
  sceneController->onetime_set_fps_ok_sec(0.1);
  sceneController->toScene(titleSceneClass);

  // 17. As the display root, the parent of every scene, it sets the perspective once on the stage.
  addEventListener(
      rt::events::ADDED_TO_STAGE,
      [this](rt::Event&) { setPerspectiveProjection(rt::PerspectiveProjection{55, rt::Point{320, 490}}); }, 0, this);
}

Main::~Main() {
  if (instance_ != this) return;
  // The services go first, while the application object can still be reached.
  textManager.reset();
  _tables.reset();
  bitmapDataMaster.reset();
  soundMaster.reset();
  pro.reset();
  myClickManager.reset();
  sceneController.reset();
  adManager.reset();
  myDB.reset();
  mainShori.reset();
  instance_ = nullptr;
  // A later application object in this process loads its store afresh.
  if (startedUp_ && !useSqlStore_) MyFileObject::close(appPrefix);
}

Main* Main::getInstance() { return instance_; }

void Main::playSE(const std::string& name) {
  if (instance_ && instance_->soundMaster) instance_->soundMaster->playSE(name);
}

void Main::playBGM(const std::string& name) {
  if (instance_ && instance_->soundMaster) instance_->soundMaster->playBGM(name);
}

void Main::info(const std::string& text) { Log::logInfo("Main", text); }

void Main::writeFirstRunData() {
  const rt::ObjectPtr& d = so->data;
  d->set("ini", 1);
  d->set("push_kakunin", 0);  // kakunin: asked (for push notifications)
  d->set("reviewFlg", 0);
  d->set("pushFlg", 0);
  d->set("soundNg", 0);
  d->set("tutEnd", 0);  // the tutorial has been seen
  d->set("chudanTime", 0);
  d->set("reward_time", 0);
  d->set("chudan_data", rt::Value(byWorldAndStage([] { return zeros(kChudanCells); })));
  d->set("clear_data", rt::Value(byWorldAndStage([] { return rt::Value(100); })));  // 100: locked
  d->set("back_data", rt::Value(byWorldAndStage([] { return zeros(kChudanCells); })));
  d->set("view_new", 0);
  d->set("last_kumipa_flg", 0);
  auto keys = rt::Array::make();  // kagi su: number of keys, by key kind 1-3
  for (int kind = 1; kind <= 3; ++kind) keys->set(kind, 1);
  d->set("kagi_su", rt::Value(keys));
  d->set("clear_world", 0);
  d->set("clear_stage", 0);
  d->set("clear_star", 0);
}

void Main::computeFrameCounts() {
  fps_2 = fps * 2;
  fps_3 = fps * 3;
  fps_4 = fps * 4;
  fps_h = rt::toInt32(fps * 0.5);
  fps_h_h = rt::toInt32(fps * 0.25);
  fps_h_h_h = rt::toInt32(fps * 0.125);
}

bool Main::interAdCheckCallback(const SceneClass* before, const SceneClass* next) {
  const int changes = adManager ? adManager->getLastInterChangeCnt() : 0;
  const int interSec = adManager ? adManager->getLastInterSec() : 0;
  const int rewardSec = adManager ? adManager->getLastRewardVideoSec() : 0;
  info("************** interAdCheckCallback ***************");
  info("前のシーン: " + (before ? before->name() : std::string("null")));
  info("次のシーン: " + (next ? next->name() : std::string("null")));
  info("前回インステ表示してからのシーンチェンジ数: " + std::to_string(changes));
  info("前回インステ表示してから経過した秒数: " + std::to_string(interSec));
  info("前回リワード表示してから経過した秒数: " + std::to_string(rewardSec));

  if (!before) return false;
  if (before == SceneClass::of<SelectScene>() && next == SceneClass::of<GameScene>()) return false;
  int cleared = 0;
  const rt::Value clear = so ? rt::Value(so->data->get("clear_data")) : rt::Value();
  for (int w = 1; w <= kWorlds; ++w) {
    for (int s = 1; s <= kStages; ++s) {
      if (clear[w][s].toInt() == 3) ++cleared;  // 3: cleared
    }
  }
  if (cleared < 3) return false;
  return interSec >= 120;
}

void Main::appStartCallback() { info("appStartCallback() @ アプリ起動。"); }

void Main::interAdStartCallback(bool isVideoAd, const std::string& kubun) {
  info(std::string("interAdStartCallback() @ ") + (isVideoAd ? "動画" : "静止") + "インステ開始。 区分: " + kubun);
}

void Main::interAdEndCallback(bool isVideoAd, const std::string& kubun) {
  info(std::string("interAdEndCallback() @ ") + (isVideoAd ? "動画" : "静止") + "インステ終了。 区分: " + kubun);
}

void Main::activateCallback() { info("activateCallback() @ アプリ復帰。"); }

void Main::deactivateCallback() { info("deactivateCallback() @ アプリ中断。"); }

void Main::exitCallback() { info("exitCallback() @ アプリ終了。"); }

void Main::rebootCallback() { info("rebootCallback() @ ゲーム再起動。"); }

void Main::serverTimeUpdatedCallback(ServerAccessEvent& e) {
  info("serverTimeUpdatedCallback() @ サーバー時刻更新: " + e.data.toText());
}

void Main::soundNg(int value) {
  _soundNg = std::clamp(value, 0, 1);
  if (so) so->data->set("soundNg", _soundNg);
}
