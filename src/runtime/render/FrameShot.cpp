/*
 * Renders the stage into a new bitmap whose size Renderer works out for the same scale; save()
 * writes such a picture, at scale 1, through PngCodec.
 */
#include "runtime/render/FrameShot.h"

#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"

namespace rt {

std::unique_ptr<BitmapData> FrameShot::capture(const Stage& stage, double scale) {
  auto frame = std::make_unique<BitmapData>(Renderer::frameWidth(stage, scale), Renderer::frameHeight(stage, scale),
                                            false, 0);
  Renderer::get().renderStage(stage, *frame, scale);
  return frame;
}

bool FrameShot::save(Stage& stage, const std::string& pngPath) { return PngCodec::save(*capture(stage), pngPath); }

}  // namespace rt
