#include "runtime/display/PictureCache.h"

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace rt {

PictureCache& PictureCache::get() {
  static PictureCache cache;
  return cache;
}

std::size_t PictureCache::bytesOf(const BitmapData& picture) {
  return static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 4;
}

void PictureCache::setBudget(std::size_t bytes) {
  budget_ = bytes;
  trim();
}

void PictureCache::add(std::size_t bytes) {
  bytes_ += bytes;
  peak_ = std::max(peak_, bytes_);
}

std::shared_ptr<BitmapData> PictureCache::keep(std::shared_ptr<BitmapData> picture) {
  if (!picture) return picture;
  Library& e = library_[picture.get()];
  if (!e.picture) {
    e.picture = picture;
    add(bytesOf(*picture));
  }
  e.decodedVersion = picture->version();
  e.lastUse = ++tick_;
  trim();
  return picture;
}

void PictureCache::touch(const BitmapData* picture) {
  if (auto it = library_.find(picture); it != library_.end()) it->second.lastUse = ++tick_;
}

const BitmapData* PictureCache::derived(std::uint64_t fromVersion, double scale, const Make& make) {
  auto [it, fresh] = derived_.try_emplace({fromVersion, scale});
  it->second.lastUse = ++tick_;
  it->second.lastFrame = frame_;
  if (fresh) {
    it->second.picture = make();
    if (!it->second.picture) {
      derived_.erase(it);
      return nullptr;
    }
    add(bytesOf(*it->second.picture));
    trim();  // never this one: it is on the screen
  }
  return it->second.picture.get();
}

void PictureCache::countRasters(std::size_t bytes) {
  bytes_ -= std::min(bytes_, rasters_);
  rasters_ = bytes;
  add(bytes);
}

void PictureCache::rasterMade(std::size_t bytes) {
  rasters_ += bytes;
  add(bytes);
}

void PictureCache::endFrame() {
  // Recounted from the pictures as they are now (a kept picture may have been disposed).
  std::size_t total = rasters_;
  for (auto& [key, e] : library_) {
    if (e.picture.use_count() > 1) e.lastUse = ++tick_;
    total += bytesOf(*e.picture);
  }
  for (auto it = derived_.begin(); it != derived_.end();) {
    if (frame_ - it->second.lastFrame > kIdleFrames) {
      it = derived_.erase(it);
    } else {
      total += bytesOf(*it->second.picture);
      ++it;
    }
  }
  bytes_ = total;
  trim();
  ++frame_;
}

void PictureCache::makeRoom(std::size_t bytes) { trim(budget_ - std::min(budget_, bytes)); }

void PictureCache::trim(std::size_t target) {
  if (bytes_ <= target) return;
  // What may go: library pictures only the cache holds, with the file's pixels still, and
  // enlarged copies shown neither in the frame being drawn nor in the one before (a picture on
  // the screen is not made again every frame). Oldest use first.
  struct Candidate {
    std::uint64_t lastUse;
    const BitmapData* library;
    std::pair<std::uint64_t, double> derived;
  };
  std::vector<Candidate> candidates;
  for (const auto& [key, e] : library_) {
    if (e.picture.use_count() == 1 && e.picture->version() == e.decodedVersion) {
      candidates.push_back({e.lastUse, key, {}});
    }
  }
  for (const auto& [key, e] : derived_) {
    if (e.lastFrame + 1 < frame_ && e.picture.use_count() == 1) candidates.push_back({e.lastUse, nullptr, key});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.lastUse < b.lastUse; });
  const std::size_t before = bytes_;
  for (const Candidate& c : candidates) {
    if (bytes_ <= target) break;
    if (c.library != nullptr) {
      auto it = library_.find(c.library);
      bytes_ -= std::min(bytes_, bytesOf(*it->second.picture));
      library_.erase(it);
    } else {
      auto it = derived_.find(c.derived);
      bytes_ -= std::min(bytes_, bytesOf(*it->second.picture));
      derived_.erase(it);
    }
  }
  // Pictures let go leave holes in the heap that the allocator keeps; once enough has gone, it is
  // handed back to the system (a scene's worth at a time: this runs under the cover, not per frame).
  released_ += before - bytes_;
  if (released_ >= kReturnAfter) {
    malloc_trim(0);
    released_ = 0;
  }
}

void PictureCache::clear() {
  library_.clear();
  derived_.clear();
  bytes_ = 0;
  rasters_ = 0;
  peak_ = 0;
}

}  // namespace rt
