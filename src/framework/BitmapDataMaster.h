// The bitmap cache: the game's pictures found in the art library by composed symbol names
// ("parts_1_2_3") and handed, as the same picture object, to every caller that asks again while
// anything still holds it (the pictures themselves live in the library's picture cache, within
// its budget: one nothing shows may be let go and is decoded again when asked for); grey copies of
// the part pictures, kept; the two full-screen snapshot buffers and the 80 tiles of the tile
// wipe. One instance lives for the whole run as `bitmapDataMaster` of Main. Callers show what
// they get and never draw into it (the snapshot buffers excepted, which scenes draw into).
//
// A name the library lacks leaves its slot empty and answers none, quietly, and is looked up
// again on the next request. Indices outside the slot tables answer none with a warning line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Point.h"
#include "runtime/display/Rectangle.h"

class Main;

namespace rt {
class DisplayObject;
}

class BitmapDataMaster {
 public:
  using Picture = std::shared_ptr<rt::BitmapData>;

  explicit BitmapDataMaster(Main* main);
  BitmapDataMaster(const BitmapDataMaster&) = delete;
  BitmapDataMaster& operator=(const BitmapDataMaster&) = delete;
  ~BitmapDataMaster();

  // parts: "parts_" world "_" stage "_" part (world 0-19, stage 0-19, part 0-499).
  Picture getParts(std::int32_t world, std::int32_t stage, std::int32_t part);
  // The grey copy of getParts with the same numbers.
  Picture getGrayParts(std::int32_t world, std::int32_t stage, std::int32_t part);
  // hiraku anim: the opening views, "view_" world "_" stage "_" variant (0-19, 0-9, 0-4).
  Picture getHirakuAnimBmp(std::int32_t world, std::int32_t stage, std::int32_t variant);
  // hako: box, "hako_" world "_" stage "_" variant (0-19, 0-9, 0-4).
  Picture getHako(std::int32_t world, std::int32_t stage, std::int32_t variant);
  // nanido: difficulty, "star_" n (0-4).
  Picture getNanidoStar(std::int32_t n);
  // zyomae: padlock, "zyomae_" n (0-4).
  Picture getZyoMae(std::int32_t n);
  // kagi: key, "kagi_" n (0-4).
  Picture getKagi(std::int32_t n);
  // haikei: background, "haikei_" n (0-14).
  Picture getHaikeiBmp(std::int32_t n);
  // pramo haikei: backdrop of the finished object, "p_haikei_" world "_" stage (0-7, 0-5).
  Picture getPramoHaikei(std::int32_t world, std::int32_t stage);

  // Copies the pixels of fade_sorce inside rect into tile i (0-79) with rect's corner at point.
  // The tile is made, opaque white, at rect's size on its first fill and keeps that size.
  void setFadeBmp(std::int32_t i, const rt::Rectangle& rect, const rt::Point& point);
  // Tile i; none before its first setFadeBmp.
  Picture getFadeBmp(std::int32_t i) const;
  // Draws a scene into a snapshot buffer as the wipe cuts it up: offset (120, 100) into the
  // buffer's margin, clipped to the buffer, smoothed; second: into fade_sorce2.
  void snapshot(const rt::DisplayObject& scene, bool second = false) const;

  static constexpr int kSnapshotWidth = 880;
  static constexpr int kSnapshotHeight = 1320;
  static constexpr int kTiles = 80;

  // The snapshot buffers (fade sorce: the wipe's source), 880 x 1320, opaque white at first; the
  // scene with a dimmed dialog's backdrop goes into the second. Each is made when first asked for
  // (4.6 MB apiece, and the first wipe comes after the loading screen) and then kept.
  const Picture& fade_sorce() const { return snapshotBuffer(fade_sorce_); }
  const Picture& fade_sorce2() const { return snapshotBuffer(fade_sorce2_); }

 private:
  template <std::size_t N>
  using Slots = std::array<Picture, N>;
  // Library pictures: the cache decides how long they live.
  template <std::size_t N>
  using WeakSlots = std::array<std::weak_ptr<rt::BitmapData>, N>;
  // An inner table made on first use.
  template <class T, std::size_t N>
  using Lazy = std::array<std::unique_ptr<T>, N>;

  Picture build(std::weak_ptr<rt::BitmapData>& slot, const std::string& name);
  static const Picture& snapshotBuffer(Picture& buffer);
  bool inRange(const char* op, std::int32_t value, std::int32_t size) const;

  Main* main_;  // the application object; not owned
  Lazy<Lazy<WeakSlots<500>, 20>, 20> partsArray;
  Lazy<Lazy<Slots<500>, 20>, 20> grayPartsArray;
  Lazy<Lazy<WeakSlots<5>, 10>, 20> hirakuanimArr;
  Lazy<Lazy<WeakSlots<5>, 10>, 20> hakoArray;
  WeakSlots<5> starArray;
  WeakSlots<5> zyomaeArray;
  WeakSlots<5> kagiArray;
  WeakSlots<15> HaikeiArray;
  Lazy<WeakSlots<6>, 8> pramoHaikei;
  Slots<kTiles> fade_bmp_List;
  mutable Picture fade_sorce_;
  mutable Picture fade_sorce2_;
};
