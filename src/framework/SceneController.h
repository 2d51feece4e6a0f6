// The scene controller (`sceneController` of Main): at most one scene is live; a scene asks for the
// next one with toScene(its class) and the controller does the rest, in this order:
//
//   frame 0      the old scene's _remove; the loading cover comes down (cover frame 2); the
//                interstitial policy is asked; the adverts close
//   cover 10     the swap, under the fully drawn cover: the old scene's _delete, its taps dropped,
//                off the display root; the new scene made (constructor only) on top; the SQLite
//                store backs up; leaving the title starts the opt-in chain; the cover holds on 11
//   waiting      the frame-rate gate: the runtime must deliver a share of fps frames within a
//                window (default 80 % of 1 s); then, when the policy allowed one, a scene-change
//                interstitial after a short "advert coming" cover
//   end          in one frame: the cover starts to lift, the data-migration pop-up is shown or
//                closed, the new scene's _start runs
//   cover 18     the lift callback shows the adverts again; the cover leaves the display root
//
// At 24 frames per second and full speed with the default gate, a change asked for in frame 0
// swaps in frame 8, passes the gate in frame 20 and starts the scene in frame 21; the cover is
// gone in frame 28. A toScene during a change restarts it; there is no queue.
//
// The gate also passes after kGateBoundMs of waiting (suspended time not counted), so that a
// device that never reaches the share of its frame rate still gets its scene.
//
// Only registered scene classes are made; an unregistered one throws from the frame handler in
// the swap frame, after the old scene's _remove and _delete, and leaves the screen covered until
// the next toScene. The hold path (addScene, toTaikiFukki, toTaikiAndTaikiFukki) keeps up to two
// scenes alive while another is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"

class AdManager;
class IFScene;
class Loading;
class Main;
class MySqlLite;
class SceneClass;

namespace rt {
class BitmapData;
class Sprite;
class TextField;
}  // namespace rt

class SceneController : public rt::MovieClip {
 public:
  using InterAdCheck = std::function<bool(const SceneClass* before, const SceneClass* next)>;

  SceneController(Main* main, AdManager* adManager, InterAdCheck interAdCheckCallback);
  ~SceneController() override;

  // --- the frame-rate gate: per is a whole percentage, sec seconds ---
  void set_fps_ok_per(int per = 80);
  void set_fps_ok_sec(double sec = 0.5);
  // For the next change only.
  void onetime_set_fps_ok_per(int per = 80);
  void onetime_set_fps_ok_sec(double sec = 0.5);
  void set_scene_change_dispose(bool flag);
  // A frame-rate overlay on the display root, made once at (x, y).
  void set_debug_on(double x, double y);

  // Appends a class to the registry (no check for duplicates).
  void registScence(const SceneClass* sceneClass);
  // A plain change to a new instance of the class; the hint is accepted and ignored.
  void toScene(const SceneClass* sceneClass, rt::Value hint = {});
  // The current target once it has started; none during a change.
  const SceneClass* getStartClass() const;
  IFScene* getStartScene() const;
  // The class in the first hold slot if any, else the class of the scene left last.
  const SceneClass* getBeforeClass() const;

  // taiki: hold. Puts the live scene on hold and changes to a new one (at most two held).
  void addScene(const SceneClass* sceneClass, rt::Value hint = {});
  // Leaves the live scene and brings back the scene held last.
  void toTaikiFukki(rt::Value hint = {});
  const SceneClass* getTaikiClass() const { return taikiClass; }
  IFScene* getTaikiScene() const { return taikiScene.get(); }
  // Leaves the live scene, drops the scene held last and brings back the one held before it.
  void toTaikiAndTaikiFukki(rt::Value hint = {});
  const SceneClass* getTaikiAndTaikiClass() const { return taikiClass2; }
  IFScene* getTaikiAndTaikiScene() const { return taikiScene2.get(); }

  // The video interstitial's result ("finished", "canceled", "failed", "timeout").
  void interstitialFinishedCallback(const std::string& result);
  // An interstitial under the cover, without changing the scene.
  void showInterNow(const std::string& eventName);

  // Suspension and resumption, relayed to the started scene.
  void _chudan();
  void _active();

  // kuroobi: black bars above and below a letterboxed display. Made once, raised every call.
  void blackObiDisplay();
  // The nearest ancestor of obj that is an instance of the current target class, if registered.
  IFScene* getParentScene(const rt::DisplayObject* obj) const;

  // Whether a change is running (from toScene until the frame in which the target starts).
  bool isChanging() const { return driver_ != 0; }

  static constexpr std::int64_t kGateBoundMs = 3000;

  // --- public fields ---
  std::shared_ptr<Loading> loading;
  // After a scene's _delete, also empty its display tree; with disposeFlg release the pictures
  // code made for it (the art library's, shared with every caller, are only let go).
  bool autoDelFlg = false;
  bool disposeFlg = false;
  // Logs each step of a change under "SceneController".
  bool USE_TRACE_FLG = false;
  std::shared_ptr<rt::Sprite> blackTopMC, blackBottomMC;
  std::shared_ptr<rt::BitmapData> blackTopB, blackBottomB;
  int blackMCAddFlg = 0;
  // 1 paints the bars in the test colour instead of black.
  int blackTest = 0;

 private:
  void commonStart();
  void fpsCheck();
  // The old side goes and the target comes, in the swap frame. Throws for an unregistered class.
  void swapScenes();
  bool gatePassed();
  void endChange();
  void loadingFinishedCallback();
  // Decodes the target's pictures (IFScene::artShownLater) and holds them until the cover has
  // lifted, so that no frame after it pays for decoding.
  void decodeTargetArt();
  // cm hairimasu: an advert is coming. Whether a scene-change interstitial can be shown.
  bool cm_hairimasu_check();
  // Starts the interstitial; false when none could start.
  bool cm_disp_start();
  void showInterNowLoop();
  void deleteScene(const std::shared_ptr<IFScene>& scene);
  void deepEmpty(rt::DisplayObject& obj);
  void detachDriver();
  void trace(const std::string& text) const;
  void raiseOnRoot(rt::DisplayObject* obj);

  Main* main;
  // The save store when it is the SQLite store, else none.
  MySqlLite* so_sql = nullptr;
  AdManager* adManager;
  bool is_start = false;
  int firstLoadFlg = 0;
  // The kind of the running change (numbered as the design counts them).
  enum class ChangeDiv { Plain = 0, IntoHold = 1, BackFromHold = 2 };
  ChangeDiv changeDiv = ChangeDiv::Plain;
  std::shared_ptr<IFScene> targetScene;
  const SceneClass* targetClass = nullptr;
  std::shared_ptr<IFScene> beforeScene;
  const SceneClass* beforeClass = nullptr;
  std::shared_ptr<IFScene> taikiScene;
  const SceneClass* taikiClass = nullptr;
  std::shared_ptr<IFScene> taikiScene2;
  const SceneClass* taikiClass2 = nullptr;
  // The target's pictures, decoded under the cover and held until it has lifted.
  std::vector<std::shared_ptr<rt::BitmapData>> coverPictures_;
  // Held scenes dropped by a return, deleted at its swap.
  std::vector<std::shared_ptr<IFScene>> droppedScenes_;
  std::weak_ptr<IFScene> chudanScene;
  // The frame-rate gate of the running change has passed.
  bool fps_ok_flg = false;
  int fpsCnt = 0;
  std::int64_t fpsCheckTime = 0;
  double def_fps_ok_per = 0.8;
  double onetime_fps_ok_per = 0;
  double use_fps_ok_per = 0.8;
  double def_fps_ok_sec = 0.5;
  double onetime_fps_ok_sec = 0;
  double use_fps_ok_sec = 0.5;
  bool showInterFlg = false;
  std::string currentInterEventTag;
  InterAdCheck interAdCheckCallback;
  // The interstitial start of the running change has not been tried yet.
  bool cm_disp_checkFlg = false;
  // hairu: coming in. The steps of an interstitial under the cover (numbered as the design does).
  enum class InterHairu { Idle = 0, ShowingCover = 2, Due = 3 };
  InterHairu inter_hairu_flg = InterHairu::Idle;
  int inter_hairu_cnt = 0;
  bool debug = false;
  std::shared_ptr<rt::TextField> statsmc;
  std::vector<const SceneClass*> sceneArr;

  rt::ListenerId driver_ = 0;
  rt::ListenerId interNowLoop_ = 0;
  bool swapped_ = false;
  // The bound of the gate: waiting since the change began, less the time spent suspended.
  std::int64_t waitStart_ = 0;
  std::int64_t pausedMs_ = 0;
  std::int64_t chudanAt_ = -1;
  std::int64_t statsFrames_ = 0;
  std::int64_t statsSince_ = 0;
};
