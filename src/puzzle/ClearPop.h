// The completion pop-up of a stage of worlds 1 to 6: the stage's name and number, the finished
// object playing on its background, the key counts in a balloon, and at a first clear a badge with
// the stage's jingle and a key that flies from it into the balloon; below, the rectangle advert's
// slot; at the end close, retry and a camera button that shares a picture of the object.
//
// Its art ("ClearPop", 46 frames): frames 1 and 2 draw nothing and take no pointer; from frame 3
// a dim backdrop takes the pointer and the panel scales up until frame 9; frame 10 lays the
// rectangle advert on the slot ad_mc; the pop-up stops on frame 46. The top 640 x 530 units are the
// shared picture.
//
// How the scene drives it: build it when the last part is accepted, with the first-clear flag and
// the key kind earned; place it at (0, 0) on top, unopened (it stands on frame 2). When the
// celebration is over, _open it with the stage and call _loop every frame from then on. Once it
// stands on kLastFrame, the scene drops its own finished object and the effect. Each frame the
// scene reads close_flg: 1 close (save, leave for the stage select), 2 retry (empty the stage's
// placements, save, open the stage again); it sets it back to 0, takes the one-snapshot wipe and
// then calls all_visible. While _is_stat() is 1 the scene takes no other input. _remove in the
// scene's _delete.
#pragma once

#include <memory>
#include <string>

#include "framework/BasePop.h"

class AnimStar;

namespace rt {
class BitmapData;
}

class ClearPop : public BasePop {
 public:
  ClearPop(int clear, int kagi);

  // Opens for stage W_S and starts the run from frame 2.
  void _open(int world, int stage);
  // One frame of the run: the sounds, the badge, the key's flight, the buttons.
  void _loop();
  // Stops every clip inside the finished object (not the object itself) and hides the pop-up.
  void all_visible();
  // Asks for the rectangle advert on ad_mc, unless adverts may not be shown (store review).
  void start_ad_rectan();
  void stop_ad_rectan();
  void _remove() override;
  // The picture the camera shares: the top 640 x 530 units of the pop-up on opaque white, drawn
  // in the pop-up's own coordinates, without the camera button and the backdrop.
  std::shared_ptr<rt::BitmapData> sharePicture();

  // The result: 0 none, 1 close, 2 retry.
  int close_flg = 0;

  static constexpr int kLastFrame = 46;
  static constexpr int kPictureWidth = 640;
  static constexpr int kPictureHeight = 530;

 private:
  void _close_btn(int result);
  void _share_btn();
  void showCount(int kind, int count);
  void setUpKeys();
  void placeObject(int world, int stage);
  static bool onLastFrame(const rt::MovieClip* clip) {
    return clip != nullptr && clip->currentFrame() == clip->totalFrames();
  }

  int clear_flg;  // 1 at the stage's first clear
  int key_no;     // the key kind earned, 1..3 (stage table column 6)
  int key_su = 0;  // su: count. The count shown for key_no
  std::string pramo_name;  // the stage's name
  std::string se_txt;      // the stage's sound id
  bool sinsaCheck = true;
  int anim_step = 0;
  int anim_cnt = 0;
  int btn_anim_flg = 0;
  int btn_anim_cnt = 0;
  int se_flg = 0;
  int se_cnt = 0;
  int main_fps_3 = 0;

  std::shared_ptr<rt::MovieClip> end_mc;
  std::shared_ptr<rt::MovieClip> closeBtn, retryBtn, kamera_btn, hukidasiMC, get_sho, no_mc, kanseiMC, ad_mc, ad_ura;
  std::shared_ptr<AnimStar> get_key;  // the flying key
  std::shared_ptr<AnimStar> badgeKey;
  std::shared_ptr<AnimStar> iconKeys[3];
};
