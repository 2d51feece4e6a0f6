#include "adverts/InterAdMC.h"

#include "framework/quillkit/Log.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/ArtSymbol.h"

namespace {

// A shape child on every frame of a one-frame clip.
void addTrack(rt::ArtSymbol& clip, std::string name, std::shared_ptr<rt::ArtSymbol> sym, double x = 0, double y = 0) {
  rt::ChildTrack t;
  t.name = std::move(name);
  t.inlineSymbol = std::move(sym);
  t.from = 1;
  t.to = 1;
  rt::ChildKey key;
  key.x = x;
  key.y = y;
  t.keys.push_back(key);
  clip.clip.tracks.push_back(std::move(t));
}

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
  addTrack(*c, "", std::move(shape));
  return c;
}

// The overlay's children without their pictures: a dim backdrop, the placeholder, a close button.
std::shared_ptr<const rt::ArtSymbol> plainOverlay() {
  auto overlay = std::make_shared<rt::ArtSymbol>();
  overlay->name = "InterAdMC";
  overlay->kind = rt::ArtSymbol::Kind::Clip;
  overlay->clip.frames = 1;
  addTrack(*overlay, "haikei", rect(0x000000, 0.6, -400, -400, 1440, 1920));
  addTrack(*overlay, "ad_dummy", clipOf(rect(0xBFE9FF, 1, 0, 0, 600, 500)), 20, 300);
  addTrack(*overlay, "close_btn", clipOf(rect(0xFF7A6B, 1, 0, 0, 260, 100)), 190, 860);
  return overlay;
}

}  // namespace

std::shared_ptr<const rt::ArtSymbol> InterAdMC::symbol() {
  auto sym = rt::ArtLibrary::get().find("InterAdMC");
  if (sym && sym->kind == rt::ArtSymbol::Kind::Clip) return sym;
  Log::logError("InterAdMC", "InterAdMC() @ ライブラリに InterAdMC がないため無地の静止インステを使います。");
  static const auto plain = plainOverlay();
  return plain;
}

InterAdMC::InterAdMC(AdManager* owner) : BaseInterAdMC(symbol(), owner) {}

std::shared_ptr<InterAdMC> InterAdMC::create(AdManager* owner) {
  auto mc = std::make_shared<InterAdMC>(owner);
  mc->setup(mc->getChildByName("ad_dummy"), mc->getChildByName("close_btn"));
  return mc;
}
