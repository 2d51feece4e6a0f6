// The one home of decoded pictures, kept within a byte budget: the art library's pictures and the
// renderer's enlarged copies of them (an SVG picture drawn again at a window's scale above design
// size). When the kept pictures outgrow the budget, those that nothing else holds any more (no
// bitmap shows them, no game code keeps them) go first, least recently used first: a library
// picture is decoded again, to the same pixels, the next time it is asked for, an enlarged copy
// drawn again the next time it is shown. An enlarged copy not shown for 240 frames goes anyway.
// The renderer's pictures of drawings and texts are counted against the same budget (they are the
// renderer's to let go), so the art kept beside them shrinks as they grow.
//
// What is never released here: a picture someone else holds, a library picture that code drew
// into (its pixels are no longer the file's, so decoding again would lose them), and every picture
// code made itself (the wipe's snapshots and tiles, grey copies, captures): those never enter the
// cache. The kept pictures may stand above the budget while they are all held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "runtime/display/BitmapData.h"

namespace rt {

class PictureCache {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t{160} << 20;  // 160 MB
  // Frames an enlarged copy stays while it is not shown.
  static constexpr std::uint64_t kIdleFrames = 240;

  static PictureCache& get();

  std::size_t budget() const { return budget_; }
  // Takes effect at once: what lies above the new budget and may go, goes.
  void setBudget(std::size_t bytes);

  // Bytes of the pixels kept (the renderer's counted in), and the most they came to since the
  // start (or the last clear).
  std::size_t bytes() const { return bytes_; }
  std::size_t peakBytes() const { return peak_; }
  std::size_t size() const { return library_.size() + derived_.size(); }

  // Makes room for a picture of about `bytes` about to be decoded, so the cache stays within its
  // budget while it decodes rather than only after.
  void makeRoom(std::size_t bytes);
  // Keeps a library picture just decoded (null is ignored) and answers it.
  std::shared_ptr<BitmapData> keep(std::shared_ptr<BitmapData> picture);
  // Marks a kept library picture as just used (a picture not kept is left alone).
  void touch(const BitmapData* picture);
  // Whether the picture is one the art library hands out: one object shared by every caller, so
  // nobody's to dispose of; it goes from here once nothing shows it.
  bool keeps(const BitmapData* picture) const { return library_.count(picture) > 0; }

  // A picture made from another (picture version, scale): the one kept, or `make`'s, kept from
  // now. The answer lives at least until the next frame ends; null when make answers null.
  using Make = std::function<std::shared_ptr<BitmapData>()>;
  const BitmapData* derived(std::uint64_t fromVersion, double scale, const Make& make);

  // The renderer's own pictures of the drawings and texts it shows, `bytes` in all as of now. They
  // are not let go here (they go with their objects, or once not drawn for a while), but they
  // count against the budget: the more of them, the fewer library pictures are kept.
  void countRasters(std::size_t bytes);
  // One more such picture, of `bytes`, made in the frame being drawn: counted from now (room is
  // made at the frame's end, not in the middle of drawing it).
  void rasterMade(std::size_t bytes);

  // The end of a drawn frame: pictures held right now count as used, idle enlarged copies go,
  // and the cache is brought within its budget.
  void endFrame();

  // Lets go of every picture (those held elsewhere live on with their holders); the renderer's
  // count comes again with its next frame.
  void clear();

 private:
  PictureCache() = default;

  // lastUse orders uses (one tick each); lastFrame is the drawn frame of an enlarged copy's last
  // use: one shown in the frame before or this one counts as on the screen.
  struct Library {
    std::shared_ptr<BitmapData> picture;
    std::uint64_t decodedVersion = 0;
    std::uint64_t lastUse = 0;
  };
  struct Derived {
    std::shared_ptr<BitmapData> picture;
    std::uint64_t lastUse = 0;
    std::uint64_t lastFrame = 0;
  };

  static std::size_t bytesOf(const BitmapData& picture);
  void add(std::size_t bytes);
  // Lets go of what may go until the pictures kept come to at most `target` bytes.
  void trim(std::size_t target);
  void trim() { trim(budget_); }

  std::size_t budget_ = kDefaultBudget;
  std::size_t bytes_ = 0;
  std::size_t rasters_ = 0;  // of bytes_, the renderer's
  std::size_t peak_ = 0;
  std::uint64_t frame_ = 1;  // the frame being drawn
  std::uint64_t tick_ = 0;
  // Bytes let go since the heap was last handed back to the system, and how many make it worth it.
  std::size_t released_ = 0;
  static constexpr std::size_t kReturnAfter = std::size_t{16} << 20;
  std::unordered_map<const BitmapData*, Library> library_;
  std::map<std::pair<std::uint64_t, double>, Derived> derived_;
};

}  // namespace rt
