// An advert source with a rewarded video, for the tests of whatever plays one: the video starts
// as the real source's does (the app pauses itself), and the test closes it as the player would.
// A closed video reports 1 s after the close; one that fails to show reports at once.
//
// To put it under a running game: keep the game's own coordinator (the scene controller holds
// it) and give it back before the game ends, as life::Game::readyAds does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "adverts/AdManager.h"
#include "adverts/VideoAdResult.h"
#include "runtime/core/Runtime.h"

class VideoAdSource : public AdManager {
 public:
  bool videoReady = true;
  // The play requests, by event name.
  std::vector<std::string> plays;

  bool isReadyRewardedAd() override { return videoReady; }
  void playRewardedAd(const std::string& eventName, VideoResultCallback callback) override {
    lastEventName = eventName;
    AdManager::playRewardedAd(eventName, std::move(callback));
  }
  bool isPlaying() const { return playing; }

  // The player closes the video, having watched it to the end or not.
  void closeVideo(bool watchedToTheEnd) {
    if (!playing) return;
    playing = false;
    const std::string result(watchedToTheEnd ? VideoAdResult::FINISHED : VideoAdResult::CANCELED);
    rt::setTimeout(1000, [this, result] { finishedRewardedAdCallback(result); }, this);
  }
  // The video could not be shown after all.
  void failToShow() {
    if (!playing) return;
    playing = false;
    finishedRewardedAdCallback(std::string(VideoAdResult::FAILED));
  }

 protected:
  bool startRewardedAd() override {
    plays.push_back(lastEventName);
    willPlayRewardedAdCallback();
    playing = true;
    return true;
  }

 private:
  bool playing = false;
  std::string lastEventName;
};
