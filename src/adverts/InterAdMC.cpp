/*
 * Supplies the art for the static interstitial and builds the finished overlay. The symbol comes
 * from the library, or else from a plain drawing whose children carry the same names, because
 * create() finds the placeholder and the close button by name and hands them to setup().
 */
#include "adverts/InterAdMC.h"

#include "framework/quillkit/Log.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/ArtSymbol.h"

namespace {

std::shared_ptr<rt::ArtSymbol> rect(std::uint32_t colour, double alpha, double x, double y, double w, double h) {
  auto s = std::make_shared<rt::ArtSymbol>();
  s->kind = rt::ArtSymbol::Kind::Shape;
  s->shape.beginFill(colour, alpha);
  s->shape.drawRect(x, y, w, h);
  s->shape.endFill();
  return s;
}

std::shared_ptr<rt::ArtSymbol> clipOf(std::shared_ptr<rt::ArtSymbol> shape) {
  auto c = std::make_shared<rt::ArtSymbol>();
  c->kind = rt::ArtSymbol::Kind::Clip;
  c->clip.frames = 1;
  c->clip.tracks = {rt::stillTrack("", std::move(shape))};
  return c;
}

// The overlay's children without their pictures: a dim backdrop, the placeholder, a close button.
std::shared_ptr<const rt::ArtSymbol> plainOverlay() {
  auto overlay = std::make_shared<rt::ArtSymbol>();
  overlay->name = "InterAdMC";
  overlay->kind = rt::ArtSymbol::Kind::Clip;
  overlay->clip.frames = 1;
  // The backdrop spans -400 to 1040 across and -400 to 1520 down, 400 beyond the 640 x 1120 design
  // area on each side. The placeholder, 600 wide at x 20, leaves equal margins.
  overlay->clip.tracks = {
      rt::stillTrack("haikei", rect(0x000000, 0.6, -400, -400, 1440, 1920)),
      rt::stillTrack("ad_dummy", clipOf(rect(0xBFE9FF, 1, 0, 0, 600, 500)), 1, 1, 20, 300),
      rt::stillTrack("close_btn", clipOf(rect(0xFF7A6B, 1, 0, 0, 260, 100)), 1, 1, 190, 860),
  };
  return overlay;
}

}  // namespace

std::shared_ptr<const rt::ArtSymbol> InterAdMC::symbol() {
  auto sym = rt::ArtLibrary::get().find("InterAdMC");
  // A symbol of another kind counts as missing too.
  if (sym && sym->kind == rt::ArtSymbol::Kind::Clip) return sym;
  Log::logError("InterAdMC", "InterAdMC() @ ライブラリに InterAdMC がないため無地の静止インステを使います。");
  // Built on first need and then shared by later overlays.
  static const auto plain = plainOverlay();
  return plain;
}

InterAdMC::InterAdMC(AdManager* owner) : BaseInterAdMC(symbol(), owner) {}

std::shared_ptr<InterAdMC> InterAdMC::create(AdManager* owner) {
  auto mc = std::make_shared<InterAdMC>(owner);
  mc->setup(mc->getChildByName("ad_dummy"), mc->getChildByName("close_btn"));
  return mc;
}
