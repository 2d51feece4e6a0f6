// Utility's stacking by y and its tile cutters.
#include <algorithm>

#include "framework/Sutility.h"
#include "framework/Utility.h"
#include "runtime/render/Renderer.h"

// Positions and clips are collected in step, then sorted separately and paired again. If A (y 30)
// holds index 1 and B (y 10) holds index 4, the sorted places 1 and 4 go to B and A.
void Utility::sortY(const std::vector<rt::DisplayObject*>& list, rt::DisplayObjectContainer& container) {
  std::vector<rt::DisplayObject*> clips;
  std::vector<int> places;
  for (rt::DisplayObject* clip : list) {
    if (clip == nullptr) continue;
    const int index = container.getChildIndex(clip);
    // A repeated clip would claim two places in the new order and push another child out of it; an
    // object that is no child has no place to give.
    if (index < 0 || std::find(clips.begin(), clips.end(), clip) != clips.end()) continue;
    clips.push_back(clip);
    places.push_back(index);
  }
  if (clips.size() < 2) return;
  std::sort(places.begin(), places.end());
  // Stable, so clips with equal y keep their order in the given list, not their former stacking
  // order.
  std::stable_sort(clips.begin(), clips.end(),
                   [](const rt::DisplayObject* a, const rt::DisplayObject* b) { return a->y() < b->y(); });
  // The whole new order first, then each child moved to its index from the bottom up: moving one
  // to index i only shifts the children above i, which are placed later.
  std::vector<rt::DisplayObject*> order;
  order.reserve(static_cast<std::size_t>(container.numChildren()));
  for (const auto& child : container.children()) order.push_back(child.get());
  for (std::size_t k = 0; k < clips.size(); ++k) order[static_cast<std::size_t>(places[k])] = clips[k];
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (container.getChildIndex(order[i]) != static_cast<int>(i)) container.setChildIndex(order[i], static_cast<int>(i));
  }
}

std::vector<std::shared_ptr<rt::Bitmap>> Utility::bitmapSlicer(const rt::BitmapData& bmp, std::int32_t columns,
                                                               std::int32_t rows) {
  auto tiles = Sutility::getSliceBmpList(bmp, columns, rows);
  for (auto& tile : tiles) tile->setPixelSnapping(false);
  return tiles;
}

std::vector<std::shared_ptr<rt::Bitmap>> Utility::mcSlicer(const rt::DisplayObject& obj, double width, double height,
                                                           std::int32_t columns, std::int32_t rows) {
  // The comparison is false for NaN, so it gives 0 like a negative size; the cap keeps the cast to
  // int in range.
  const int w = width > 0 ? static_cast<int>(std::min(width, 1e6)) : 0;
  const int h = height > 0 ? static_cast<int>(std::min(height, 1e6)) : 0;
  rt::BitmapData bmp(w, h, true, 0x00000000);
  // Limits the drawing to the picture's own area, from the object's origin to w and h.
  const rt::Rectangle clip{0, 0, static_cast<double>(w), static_cast<double>(h)};
  rt::Renderer::get().draw(bmp, obj, rt::Matrix{}, nullptr, &clip);
  return bitmapSlicer(bmp, columns, rows);
}
