// The hint offer (doga: video): tells the player whether a hint can be had now and, when it can,
// offers a rewarded video for it. Its art ("DogaPop", 39 frames): the opening run from frame 2
// (the message panel s3 shows on 9, the play and close buttons s5 and s6 on 29, and act from
// then on), frame 33 where it rests, the closing run from 34 and frame 39, which hides it. A dim
// backdrop under the panel takes the pointer while it is shown.
//
// How the scene drives it: build it at the first tap on the hint button (keep it), _open it with
// 1 when the hint ghost is showing and with the stuck flag, bring it to the top. While it is open
// the scene's cool-down check calls _loop with the remaining time as "mm:ss", and once with no
// text when the cool-down is over. Each frame the scene reads play_flg: 1 means the player took
// the offer; the scene sets it back to 0, makes the pop-up take no input (Tutility::toEnabled)
// and plays the rewarded video. On "failed" or "canceled" the scene lets it take input again; on
// a granted hint it hides it and calls _close_btn. While _is_stat() is 1 the scene takes no other
// input. _remove in the scene's _delete.
#pragma once

#include <memory>
#include <string>

#include "framework/BasePop.h"

class DogaPop : public BasePop {
 public:
  DogaPop();

  // Opens and chooses the message: stuck, hint already shown, a video ready, or none in stock.
  void _open(int hint, int stuck);
  // With a remaining time: the cool-down message, the play button dimmed. With none after a
  // cool-down: the message is chosen again, without the stuck flag. Otherwise nothing.
  void _loop(const std::string& remaining = "");
  // Close (also the tap on s6): "SE_BUTTON", stat 0 and the closing run; nothing while closed.
  void _close_btn();
  void _remove() override;

  // 1 when the player has accepted the video; the scene sets it back to 0.
  int play_flg = 0;

  static constexpr int kRestFrame = 33;
  static constexpr int kClosingFrame = 34;
  static constexpr int kLastFrame = 39;

  static constexpr const char* kStuckText = "なにか\r入れ忘れた\rパーツが存在します";
  static constexpr const char* kHintShownText = "\rすでにヒントが表示されています";
  static constexpr const char* kReadyText = "動画視聴でヒントを\r見ることが出来ます\r視聴しますか？";
  static constexpr const char* kNoVideoText = "申し訳ございません\r動画の在庫がなく\r視聴できません";
  static constexpr const char* kCoolDownText = "次の動画視聴可能まで\rあと\r";

 private:
  void _play_btn();
  // The first state that applies: stuck (when asked), hint shown, ready, no video.
  void chooseMessage(int stuck);
  void setMessage(const std::string& text);
  // Dimmed: the play button drawn 30 % darker at rest and while pressed.
  void dimPlay(bool dimmed);

  int doga_kyoka = 0;   // kyoka: permission. 1 only in the ready state
  int kakunin_flg = 0;  // kakunin: check. 1 while the cool-down message shows
  int is_hint = 0;
  std::shared_ptr<rt::MovieClip> s3, s5, s6;
  rt::DisplayObjectContainer* playBtn = nullptr;  // s5._btn, as registered
};
