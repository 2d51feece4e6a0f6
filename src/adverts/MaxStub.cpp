/*
 * Plays the part of the native extension by keeping one placeholder view for videos, one for the
 * banner and one for the rectangle, and by answering operations with status events. An init or
 * create call stores the ad unit id and makes the view; show and hide calls do nothing until that
 * view exists. Showing puts the view on top of a named stage layer, hiding takes it off. Listeners
 * run inside these calls and may even destroy the simulator, which the video path checks for.
 */
#include "adverts/MaxStub.h"

#include <stdexcept>
#include <utility>

#include "adverts/MaxEvent.h"
#include "adverts/MaxStubAdView.h"
#include "adverts/MaxStubBannerAdView.h"
#include "adverts/MaxStubVideoAdView.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/StatusEvent.h"

MaxStub::MaxStub(rt::Stage& stage, double adScale) : stage_(stage), adScale_(adScale) {
  // A simulator made later on the same stage draws on the same layer.
  if (rt::DisplayObject* existing = stage_.getChildByName(AD_LAYER_NAME)) {
    // The cast gives null when the child of that name is not a container, and a new layer is then
    // made below.
    layer_ = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(existing->shared_from_this());
  }
  if (!layer_) {
    auto layer = std::make_shared<rt::Sprite>();
    layer->setName(std::string(AD_LAYER_NAME));
    layer->setMouseEnabled(false);  // only its views take input
    stage_.addChild(layer);
    layer_ = layer;
  }
}

MaxStub::~MaxStub() { dispose(); }

void MaxStub::send(std::string_view code, const std::optional<std::string>& adUnitId) {
  // Without an id the level text reads "AdUnitID:null", so listeners get the word "null" rather
  // than an empty field.
  dispatchEvent(rt::StatusEvent(std::string(code), "AdUnitID:" + adUnitId.value_or("null")));
}

bool MaxStub::onLayer(const rt::DisplayObject* view) const {
  return view && layer_ && view->parent() == layer_.get();
}

void MaxStub::putOnTop(rt::DisplayObject* view) {
  // A view already on the layer is only raised; otherwise it is added, which also puts it in
  // front.
  if (onLayer(view)) layer_->raiseToTop(view);
  else layer_->addChild(view);
}

void MaxStub::initialize() {
  // Set before the event goes out, so a listener that asks at once finds the adverts ready.
  initialized_ = true;
  send(MaxEvent::DID_INITIALIZE_SDK, std::nullopt);
}

void MaxStub::makeVideoView() {
  // Interstitial and rewarded videos share this one view, which takes the stage size at the first
  // init call.
  if (!video_) video_ = std::make_shared<MaxStubVideoAdView>(stage_.stageWidth(), stage_.stageHeight());
}

void MaxStub::initInterstitialAd(const std::string& adUnitId) {
  interstitialId_ = adUnitId;
  makeVideoView();
}

void MaxStub::initRewardedAd(const std::string& adUnitId) {
  rewardedId_ = adUnitId;
  makeVideoView();
}

void MaxStub::loadInterstitialAd() { send(MaxEvent::DID_LOAD, interstitialId_); }

void MaxStub::loadRewarded() { send(MaxEvent::DID_LOAD, rewardedId_); }

bool MaxStub::showInterstitialAd() { return showVideo(Kind::Interstitial); }

bool MaxStub::showRewardedAd() { return showVideo(Kind::Rewarded); }

bool MaxStub::showVideo(Kind kind) {
  if (!layer_ || !video_) return false;
  const bool rewarded = kind == Kind::Rewarded;
  // The view is shared, so its title, id, buttons and callback are set anew for each showing.
  video_->setTitle(rewarded ? "ダミー動画リワード" : "ダミー動画インタースティシャル");
  video_->setAdUnitId((rewarded ? rewardedId_ : interstitialId_).value_or("null"));
  if (rewarded) video_->setUseRewardAndCancelButton();
  else video_->setUseCloseButton();
  // The kind is captured, so closing reports under the id of the video that was shown.
  video_->setCloseEventCallback([this, kind](bool reward, bool failed) { closeVideo(kind, reward, failed); });
  putOnTop(video_.get());
  // A listener may destroy this simulator while an event is delivered; the token tells, so that no
  // member is touched afterwards.
  const auto life = lifeToken();
  send(MaxEvent::DID_DISPLAY, rewarded ? rewardedId_ : interstitialId_);
  if (life.expired()) return true;
  stage_.dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE)));
  return true;
}

void MaxStub::closeVideo(Kind kind, bool rewarded, bool failed) {
  if (!layer_ || !video_) return;
  // The view leaves the layer before any notice goes out, so a listener that shows the next video
  // at once doesn't have it removed again.
  if (onLayer(video_.get())) layer_->removeChild(video_.get());
  const auto life = lifeToken();
  stage_.dispatchEvent(rt::Event(std::string(rt::events::ACTIVATE)));
  if (life.expired()) return;
  // A copy, so the hide and reward events carry the same id even if a listener sets another one in
  // between.
  const std::optional<std::string> id = kind == Kind::Rewarded ? rewardedId_ : interstitialId_;
  // A failed video reports only the failure, with neither a hide nor a reward event.
  if (failed) {
    send(MaxEvent::DID_FAIL_TO_DISPLAY, id);
    return;
  }
  send(MaxEvent::DID_HIDE, id);
  if (life.expired()) return;
  // The reward follows the hide event, and only for a rewarded video whose close callback reported
  // a reward.
  if (kind == Kind::Rewarded && rewarded) send(MaxEvent::DID_REWARD_USER, id);
}

void MaxStub::createBanner(const std::string& adUnitId, MaxAdViewPosition position) {
  bannerId_ = adUnitId;
  if (!banner_) banner_ = std::make_shared<MaxStubBannerAdView>(adUnitId, adScale_);
  const double height = banner_->adHeight();
  banner_->setX(0);
  if (position == MaxAdViewPosition::TOP_CENTER) {
    banner_->setY(0);
  } else if (position == MaxAdViewPosition::CENTERED) {
    // On a stage 1136 high with a banner 100 high, the middle place gives y = 518 and the bottom
    // place y = 1036.
    banner_->setY(stage_.stageHeight() / 2 - height / 2);
  } else if (position == MaxAdViewPosition::BOTTOM_CENTER) {
    banner_->setY(stage_.stageHeight() - height);
  } else {
    throw std::invalid_argument("Not supported ad position. adPosition: " + std::string(position.getPosition()));
  }
  send(MaxEvent::DID_LOAD, bannerId_);
}

// The id is ignored here and in the other show, hide and destroy calls, since there is just one
// view of each sort.
void MaxStub::showBanner(const std::string&) {
  if (!layer_ || !banner_) return;
  putOnTop(banner_.get());
  banner_->startAutoRefresh();
  send(MaxEvent::DID_AD_EXPANDED, bannerId_);
}

void MaxStub::hideBanner(const std::string&) {
  if (!layer_ || !banner_) return;
  // Hiding a banner that is not on the layer changes nothing on screen, but the collapsed event is
  // still sent.
  if (onLayer(banner_.get())) {
    layer_->removeChild(banner_.get());
    banner_->stopAutoRefresh();
  }
  send(MaxEvent::DID_AD_COLLAPSED, bannerId_);
}

void MaxStub::destroyBanner(const std::string&) {
  if (!banner_) return;
  banner_->dispose();
  banner_.reset();
}

void MaxStub::createMRec(const std::string& adUnitId) {
  rectangleId_ = adUnitId;
  if (!rectangle_) rectangle_ = std::make_shared<MaxStubAdView>(adUnitId, adScale_);
  send(MaxEvent::DID_LOAD, rectangleId_);
}

void MaxStub::updateMRecPosition(const std::string&, double widthFraction, std::int32_t x, std::int32_t y) {
  if (!layer_ || !rectangle_) return;
  rectangle_->place(stage_.stageWidth(), widthFraction, x, y);
}

void MaxStub::showMRec(const std::string&) {
  if (!layer_ || !rectangle_) return;
  putOnTop(rectangle_.get());
  send(MaxEvent::DID_AD_EXPANDED, rectangleId_);
}

void MaxStub::hideMRec(const std::string&) {
  if (!layer_ || !rectangle_) return;
  if (onLayer(rectangle_.get())) layer_->removeChild(rectangle_.get());
  send(MaxEvent::DID_AD_COLLAPSED, rectangleId_);
}

void MaxStub::destroyMRec(const std::string&) {
  if (!rectangle_) return;
  rectangle_->dispose();
  rectangle_.reset();
}

// Each view is released only if it exists, so the destructor can run this again. The layer itself
// stays on the stage for a later simulator.
void MaxStub::dispose() {
  destroyMRec(rectangleId_.value_or(""));
  destroyBanner(bannerId_.value_or(""));
  if (video_) {
    video_->dispose();
    video_.reset();
  }
}
