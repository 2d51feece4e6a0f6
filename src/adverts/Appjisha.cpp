/*
 * Opens and closes the wall by moving one long-lived clip between the origin and a spot off
 * screen, so the layout is worked out once, in the constructor. The page belongs to an AdAppJisha
 * loader that reports back through two callbacks; they set stat, and stat decides whether the next
 * opening shows the loading animation. The named children come from the art library and may be
 * absent, so each use of them is guarded.
 */
#include "adverts/Appjisha.h"

#include "framework/Tutility.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Stage.h"

namespace {

void setPlaying(rt::MovieClip* clip, bool on) {
  if (!clip) return;
  if (on) Tutility::_playAllClips(*clip);
  else Tutility::_stopAllClips(*clip);
}

// A picture put into a holder, smoothed, at the holder's origin or centred on it.
void putPicture(rt::DisplayObject* holder, std::shared_ptr<rt::BitmapData> data, bool centred) {
  // A holder that is missing or cannot have children is skipped without a message, as is a missing
  // picture.
  auto* box = dynamic_cast<rt::DisplayObjectContainer*>(holder);
  if (!box || !data) return;
  auto bitmap = std::make_shared<rt::Bitmap>(data, true);
  if (centred) {
    // A 641 x 1120 picture lands at -320.5, -560; dividing by 2.0 keeps the half pixel.
    bitmap->setX(-data->width() / 2.0);
    bitmap->setY(-data->height() / 2.0);
  }
  box->addChild(bitmap);
}

}  // namespace

Appjisha::Appjisha(rt::DisplayObjectContainer* mainRoot, rt::Stage& stage, const std::string& domain, int appID,
                   const std::string& vNo, std::shared_ptr<rt::BitmapData> haikei,
                   std::shared_ptr<rt::BitmapData> closeButton, std::shared_ptr<rt::BitmapData> title)
    : rt::MovieClip("Appjisha"), main(mainRoot) {
  (void)stage;  // the design area is the stage's fixed 640 x 1120
  stop();
  rt::DisplayObject* mc_haikei = getChildByName("mc_haikei");
  rt::DisplayObject* mc_blackCover = getChildByName("mc_blackCover");
  rt::DisplayObject* mc_moji = getChildByName("mc_moji");
  mc_in = getChildByName("mc_in");
  anim_loading = child<rt::MovieClip>("anim_loading");
  button_close = getChildByName("button_close");
  putPicture(mc_haikei, std::move(haikei), true);
  putPicture(mc_moji, std::move(title), false);
  putPicture(button_close, std::move(closeButton), false);

  // The wall's own area is dw x dh centred on the design area; the title and the page keep their
  // distance from its top-left corner, the close button from its top-right one.
  const AdJishaLoader::Size size = AdJishaLoader::displaySize(true);
  // Half of what the wall has beyond the 640 x 1120 design area. A 720 x 1320 wall gives oh = 100
  // and ow = 40: the close button goes 100 up and 40 right, the title and the page 100 up and 40
  // left.
  const double oh = (size.height - 1120) / 2;
  const double ow = (size.width - 640) / 2;
  if (button_close) {
    button_close->setY(button_close->y() - oh);
    button_close->setX(button_close->x() + ow);
  }
  for (rt::DisplayObject* o : {mc_moji, mc_in}) {
    if (!o) continue;
    o->setY(o->y() - oh);
    o->setX(o->x() - ow);
  }
  if (mc_in) {
    // Sized before the loading animation is placed below, which reads this height to find the
    // middle of the page area.
    mc_in->setWidth(size.width - 20);
    mc_in->setHeight(size.height - 120);
  }
  // 560 is half the design height of 1120, and the backdrop picture was centred on its holder's
  // origin.
  if (mc_haikei) mc_haikei->setY(560);
  if (mc_blackCover) mc_blackCover->setY(560);
  if (anim_loading && mc_in) anim_loading->setY(mc_in->y() + mc_in->height() / 2);

  adAppJisha = std::make_unique<AdAppJisha>(domain, appID, vNo, static_cast<int>(size.height),
                                            [this] { _complete(); }, [this] { _error(); });
  if (button_close) {
    closeListener_ =
        button_close->addEventListener(rt::events::CLICK, [this](rt::Event&) { call_stop(0); }, 0, this);
  }
  setX(-3000);
  setY(-3000);
  // Must follow the layout above, since it hands the final page area to the loader. The clip's own
  // move to -3000 does not enter into it: mc_in's place is relative to the clip, and only main's y
  // is added.
  if (mc_in) adAppJisha->_set(mc_in->x(), mc_in->y() + (main ? main->y() : 0), mc_in->width(), mc_in->height());
  setPlaying(anim_loading, false);
}

std::shared_ptr<Appjisha> Appjisha::create(rt::DisplayObjectContainer* main, rt::Stage& stage,
                                           const std::string& domain, int appID, const std::string& vNo,
                                           std::shared_ptr<rt::BitmapData> haikei,
                                           std::shared_ptr<rt::BitmapData> closeButton,
                                           std::shared_ptr<rt::BitmapData> title) {
  auto wall = std::make_shared<Appjisha>(main, stage, domain, appID, vNo, std::move(haikei), std::move(closeButton),
                                         std::move(title));
  if (main) main->addChild(wall);
  return wall;
}

Appjisha::~Appjisha() {
  // The click handler captures this, so it must not outlive the wall.
  if (button_close && closeListener_ != 0) button_close->removeEventListener(closeListener_);
}

void Appjisha::_start() {
  if (main) {
    if (!parent()) main->addChild(this);
    main->raiseToTop(this);
  }
  setX(0);
  setY(0);
  // After a success stat stays at STAT_SUCCESS, so later openings skip the animation; after a
  // failure it runs again.
  if (stat != STAT_SUCCESS && anim_loading) {
    anim_loading->setVisible(true);
    setPlaying(anim_loading, true);
  }
  adAppJisha->_start();
}

void Appjisha::_complete() {
  if (anim_loading) {
    anim_loading->setVisible(false);
    setPlaying(anim_loading, false);
  }
  stat = STAT_SUCCESS;
  setX(0);
  setY(0);
}

void Appjisha::_error() { stat = STAT_FAILURE; }

void Appjisha::call_stop(int flag) {
  setX(-3000);
  setY(-3000);
  adAppJisha->_stop();
  // Called last, so the owner's callback finds the wall already off screen and the loader told to
  // stop.
  if (jishaStopCallback) jishaStopCallback(flag);
}
