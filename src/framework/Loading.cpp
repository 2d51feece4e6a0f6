/*
 * Builds the loading cover from the library symbol, or from a plain one made here when that is
 * absent or too short, and hangs its behaviour on three frames: frame 1 parks it hidden, frame 2
 * shows it over the screen, and kEndFrame takes it off its parent.
 */
#include "framework/Loading.h"

#include "framework/quillkit/Log.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/ArtSymbol.h"

namespace {

// A dark cover with an empty two-frame inner clip: the frame contract without the art.
std::shared_ptr<const rt::ArtSymbol> plainCover() {
  auto inner = std::make_shared<rt::ArtSymbol>();
  inner->kind = rt::ArtSymbol::Kind::Clip;
  // The inner clip stops on both frames, so the scripts can test it for frame 2 as they do with
  // the art; it has no cm_inter, for which cmInter answers null.
  inner->clip.frames = 2;
  inner->clip.stops = {1, 2};
  auto panel = std::make_shared<rt::ArtSymbol>();
  panel->kind = rt::ArtSymbol::Kind::Shape;
  panel->shape.beginFill(0x1B6FA8);
  // Centred on the clip's origin: placed at (320, 560) it spans -280 to 920 by -240 to 1360,
  // beyond the 640 x 1120 design area.
  panel->shape.drawRect(-600, -800, 1200, 1600);
  panel->shape.endFill();
  auto cover = std::make_shared<rt::ArtSymbol>();
  cover->name = "Loading";
  cover->kind = rt::ArtSymbol::Kind::Clip;
  cover->clip.frames = BaseLoading::kEndFrame;
  cover->clip.tracks = {rt::stillTrack("", panel, 1, BaseLoading::kEndFrame),
                        rt::stillTrack("_in", inner, 1, BaseLoading::kEndFrame)};
  return cover;
}

}  // namespace

std::shared_ptr<const rt::ArtSymbol> Loading::symbol() {
  auto sym = rt::ArtLibrary::get().find("Loading");
  if (sym && sym->kind == rt::ArtSymbol::Kind::Clip && sym->clip.frames >= kEndFrame) return sym;
  Log::logError("Loading", "Loading() @ ライブラリに Loading (18 フレーム) がないため無地のカバーを使います。");
  static const auto plain = plainCover();
  return plain;
}

Loading::Loading() : BaseLoading(symbol()) {
  setName("loading");
  addFrameScript(1, [this] {
    stop();
    setVisible(false);
    setX(-3000);
  });
  addFrameScript(2, [this] {
    setVisible(true);
    setX(320);
    setY(560);
    if (innerMc && innerMc->currentFrame() == 2) {
      if (auto* cm = cmInter()) cm->play();
    }
  });
  addFrameScript(kEndFrame, [this] {
    if (innerMc && innerMc->currentFrame() == 2) {
      if (auto* cm = cmInter()) cm->stop();
    }
    stop();
    // Kept last, since the parent may hold the last reference to this clip.
    if (auto* p = parent()) p->removeChild(this);
  });
  auto in = std::dynamic_pointer_cast<rt::MovieClip>(getChildByName("_in") ? getChildByName("_in")->self() : nullptr);
  if (!in) Log::logError("Loading", "Loading() @ 内側のクリップ _in がありません。");
  setup(in);
}

rt::MovieClip* Loading::cmInter() const { return innerMc ? innerMc->child<rt::MovieClip>("cm_inter") : nullptr; }
