// Comparing rendered frames of the pop-up and wipe tests with the reference PNGs in
// tests/framework/reference/. A mismatch keeps the rendered frame in the build folder
// (popup-actual/NAME.png) to be looked at; KP_UPDATE_REFERENCES=1 writes the references instead
// (look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/display/BitmapData.h"
#include "runtime/render/PngCodec.h"

namespace popuptest {

inline std::string keepActual(const rt::BitmapData& actual, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KP_BINARY_DIR) / "popup-actual";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".png")).string();
  rt::PngCodec::save(actual, path);
  return path;
}

// Passes when at most allowedShare of the pixels differ by more than tolerance in a channel
// (text edges move a little with font versions, so a small share may differ).
inline ::testing::AssertionResult matchesReference(const rt::BitmapData& actual, const std::string& name,
                                                   int tolerance = 8, double allowedShare = 0.01) {
  const std::string path = std::string(KP_TEST_DIR) + "/reference/" + name + ".png";
  const char* update = std::getenv("KP_UPDATE_REFERENCES");
  if (update != nullptr && update[0] == '1') {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    rt::PngCodec::save(actual, path);
  }
  const auto ref = rt::PngCodec::load(path);
  if (!ref) return ::testing::AssertionFailure() << "no reference " << path << " (rendered: " << keepActual(actual, name) << ")";
  if (ref->width() != actual.width() || ref->height() != actual.height()) {
    return ::testing::AssertionFailure() << name << ": " << actual.width() << "x" << actual.height()
                                         << " against the reference's " << ref->width() << "x" << ref->height()
                                         << " (rendered: " << keepActual(actual, name) << ")";
  }
  long over = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const std::uint32_t a = actual.getPixel32(x, y), r = ref->getPixel32(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((r >> shift) & 0xFF));
        if (d > tolerance) {
          ++over;
          break;
        }
      }
    }
  }
  const double share = static_cast<double>(over) / (static_cast<double>(actual.width()) * actual.height());
  if (share > allowedShare) {
    return ::testing::AssertionFailure() << name << ": " << share * 100 << " % of the pixels differ (rendered: "
                                         << keepActual(actual, name) << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace popuptest
