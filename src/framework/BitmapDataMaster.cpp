/*
 * Hands out the game's library pictures by number and keeps the snapshots and tiles used for
 * fades. A library getter checks its indices, finds its slot and lets build reuse a living picture
 * or look it up by a composed name. Those slots are weak, so callers keep the pictures alive; grey
 * parts and fade tiles are owned here. For a fade the order is snapshot, then setFadeBmp for each
 * tile, then getFadeBmp.
 */
#include "framework/BitmapDataMaster.h"

#include <stdexcept>

#include "framework/Sutility.h"
#include "framework/quillkit/Log.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/render/Renderer.h"

namespace {

constexpr const char* kTag = "BitmapDataMaster";

// Joins the numbers with underscores after the prefix: "parts_" with 1, 2 and 30 gives
// "parts_1_2_30". The result must match the library's picture name exactly.
std::string composed(const char* prefix, std::initializer_list<std::int32_t> numbers) {
  std::string name = prefix;
  bool first = true;
  for (std::int32_t n : numbers) {
    if (!first) name += "_";
    name += std::to_string(n);
    first = false;
  }
  return name;
}

// The inner table of a lazy level, made empty when first asked for.
template <class T, std::size_t N>
T& level(std::array<std::unique_ptr<T>, N>& table, std::int32_t index) {
  // The index is not checked here, so callers run inRange first. A world or stage never asked for
  // costs only a null pointer.
  auto& inner = table[static_cast<std::size_t>(index)];
  if (!inner) inner = std::make_unique<T>();
  return *inner;
}

}  // namespace

BitmapDataMaster::BitmapDataMaster(Main* main) : main_(main) {
  // Library pictures are decoded by the renderer's decoder, which the renderer installs.
  rt::Renderer::get();
}

BitmapDataMaster::~BitmapDataMaster() = default;

const BitmapDataMaster::Picture& BitmapDataMaster::snapshotBuffer(Picture& buffer) {
  // Made at the first request, opaque white, and then reused, so later snapshots draw into the
  // same buffer.
  if (!buffer) buffer = std::make_shared<rt::BitmapData>(kSnapshotWidth, kSnapshotHeight, true, 0xFFFFFFFF);
  return buffer;
}

// size is exclusive: with 20, index 19 passes, while 20 and -1 are logged and refused.
bool BitmapDataMaster::inRange(const char* op, std::int32_t value, std::int32_t size) const {
  if (value >= 0 && value < size) return true;
  Log::logWarning(kTag, std::string(op) + "() @ index " + std::to_string(value) + " is outside 0-" +
                            std::to_string(size - 1));
  return false;
}

BitmapDataMaster::Picture BitmapDataMaster::build(std::weak_ptr<rt::BitmapData>& slot, const std::string& name) {
  // lock gives the picture only while someone still holds it. Once the last holder lets go, or
  // when the library had none, the next request searches the library again.
  if (Picture held = slot.lock()) return held;
  Picture found = rt::ArtLibrary::get().tryPicture(name);
  slot = found;
  return found;
}

BitmapDataMaster::Picture BitmapDataMaster::getParts(std::int32_t world, std::int32_t stage, std::int32_t part) {
  // The checks stop at the first bad index, so one request logs at most one warning.
  if (!inRange("getParts", world, 20) || !inRange("getParts", stage, 20) || !inRange("getParts", part, 500)) {
    return nullptr;
  }
  auto& slot = level(level(partsArray, world), stage)[static_cast<std::size_t>(part)];
  return build(slot, composed("parts_", {world, stage, part}));
}

BitmapDataMaster::Picture BitmapDataMaster::getGrayParts(std::int32_t world, std::int32_t stage, std::int32_t part) {
  if (!inRange("getGrayParts", world, 20) || !inRange("getGrayParts", stage, 20) ||
      !inRange("getGrayParts", part, 500)) {
    return nullptr;
  }
  auto& slot = level(level(grayPartsArray, world), stage)[static_cast<std::size_t>(part)];
  // This slot owns its picture, unlike the weak colour slots, so the grey version is computed once
  // and stays after the callers let go.
  if (slot) return slot;
  // Held in a local through the filter, because the colour slot alone would not keep the picture
  // alive.
  const Picture colour = getParts(world, stage, part);
  try {
    slot = Sutility::grayscale_filter(colour.get());
  } catch (const std::invalid_argument&) {
    // No part picture: no grey one either, and the next request tries again.
  }
  return slot;
}

BitmapDataMaster::Picture BitmapDataMaster::getHirakuAnimBmp(std::int32_t world, std::int32_t stage,
                                                             std::int32_t variant) {
  if (!inRange("getHirakuAnimBmp", world, 20) || !inRange("getHirakuAnimBmp", stage, 10) ||
      !inRange("getHirakuAnimBmp", variant, 5)) {
    return nullptr;
  }
  // The library name starts with "view_", unlike the method and the table.
  auto& slot = level(level(hirakuanimArr, world), stage)[static_cast<std::size_t>(variant)];
  return build(slot, composed("view_", {world, stage, variant}));
}

BitmapDataMaster::Picture BitmapDataMaster::getHako(std::int32_t world, std::int32_t stage, std::int32_t variant) {
  if (!inRange("getHako", world, 20) || !inRange("getHako", stage, 10) || !inRange("getHako", variant, 5)) {
    return nullptr;
  }
  auto& slot = level(level(hakoArray, world), stage)[static_cast<std::size_t>(variant)];
  return build(slot, composed("hako_", {world, stage, variant}));
}

BitmapDataMaster::Picture BitmapDataMaster::getNanidoStar(std::int32_t n) {
  if (!inRange("getNanidoStar", n, 5)) return nullptr;
  return build(starArray[static_cast<std::size_t>(n)], composed("star_", {n}));
}

BitmapDataMaster::Picture BitmapDataMaster::getZyoMae(std::int32_t n) {
  if (!inRange("getZyoMae", n, 5)) return nullptr;
  return build(zyomaeArray[static_cast<std::size_t>(n)], composed("zyomae_", {n}));
}

BitmapDataMaster::Picture BitmapDataMaster::getKagi(std::int32_t n) {
  if (!inRange("getKagi", n, 5)) return nullptr;
  return build(kagiArray[static_cast<std::size_t>(n)], composed("kagi_", {n}));
}

BitmapDataMaster::Picture BitmapDataMaster::getHaikeiBmp(std::int32_t n) {
  if (!inRange("getHaikeiBmp", n, 15)) return nullptr;
  return build(HaikeiArray[static_cast<std::size_t>(n)], composed("haikei_", {n}));
}

BitmapDataMaster::Picture BitmapDataMaster::getPramoHaikei(std::int32_t world, std::int32_t stage) {
  if (!inRange("getPramoHaikei", world, 8) || !inRange("getPramoHaikei", stage, 6)) return nullptr;
  // One lazy level is enough for two indices: the world picks the inner table and the stage the
  // slot in it.
  auto& slot = level(pramoHaikei, world)[static_cast<std::size_t>(stage)];
  return build(slot, composed("p_haikei_", {world, stage}));
}

void BitmapDataMaster::setFadeBmp(std::int32_t i, const rt::Rectangle& rect, const rt::Point& point) {
  if (!inRange("setFadeBmp", i, kTiles)) return;
  // The casts drop fractions, so an x of 80.9 copies from column 80.
  const rt::PixelRect r{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                        static_cast<int>(rect.height)};
  Picture& tile = fade_bmp_List[static_cast<std::size_t>(i)];
  // The tile keeps the size of its first rectangle. Later calls overwrite its pixels in place, so
  // whoever holds the tile sees the new content, and a larger rectangle does not enlarge it.
  if (!tile) tile = std::make_shared<rt::BitmapData>(r.width, r.height, true, 0xFFFFFFFF);
  // Tiles are cut from the first snapshot buffer only; a snapshot taken with second set does not
  // reach them.
  tile->copyPixels(*fade_sorce(), r, static_cast<int>(point.x), static_cast<int>(point.y));
}

BitmapDataMaster::Picture BitmapDataMaster::getFadeBmp(std::int32_t i) const {
  if (!inRange("getFadeBmp", i, kTiles)) return nullptr;
  // Null without a warning for a valid index that setFadeBmp has not filled yet.
  return fade_bmp_List[static_cast<std::size_t>(i)];
}

void BitmapDataMaster::snapshot(const rt::DisplayObject& scene, bool second) const {
  const rt::Rectangle clip{0, 0, kSnapshotWidth, kSnapshotHeight};
  // The shift puts the scene's origin at pixel (120, 100), so content from -120 across and -100
  // down is still caught. Rectangles for setFadeBmp count in these shifted pixels: scene point (0,
  // 0) is read at (120, 100).
  rt::Renderer::get().draw(second ? *fade_sorce2() : *fade_sorce(), scene, rt::Matrix::translation(120, 100), nullptr,
                           &clip, true);
}
