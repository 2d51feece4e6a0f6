/*
 * Checks a rendered picture against a stored PNG and answers a gtest result whose failure message
 * says what differed. Both checks first fetch the reference, fail if there is none or its size
 * differs, and then measure: one counts pixels beyond a tolerance, the other sums ink over a grid
 * of cells. Failures over a missing reference, a size or a measured difference also save the
 * rendered picture and name its path.
 */
#include <gtest/gtest.h>

#include "ReferenceImage.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "runtime/render/PngCodec.h"

namespace kptest {

namespace {

std::string referencePath(const std::string& name) { return std::string(KP_TEST_DIR) + "/reference/" + name + ".png"; }

bool updating() {
  const char* v = std::getenv("KP_UPDATE_REFERENCES");
  // Only the first character counts, so "1" and "10" both switch updating on, while "0", an empty
  // value or an unset variable leave it off.
  return v != nullptr && v[0] == '1';
}

std::string keepActual(const rt::BitmapData& actual, const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(KP_BINARY_DIR) / "render-actual";
  std::filesystem::create_directories(dir);
  std::string path = (dir / (name + ".png")).string();
  rt::PngCodec::save(actual, path);
  return path;
}

// Loads the reference (or writes it when updating); answers null with a message when absent.
std::unique_ptr<rt::BitmapData> reference(const rt::BitmapData& actual, const std::string& name,
                                          std::string& message) {
  // When updating, the picture is written first and then loaded back like any other reference, so
  // the caller's comparison still runs, against the file just saved.
  std::string path = referencePath(name);
  if (updating()) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    rt::PngCodec::save(actual, path);
  }
  auto ref = rt::PngCodec::load(path);
  if (!ref) message = "no reference " + path + " (rendered: " + keepActual(actual, name) + ")";
  return ref;
}

double inkOf(std::uint32_t argb) {
  // Coverage weighted by darkness, so that text on any background counts.
  double a = (argb >> 24) / 255.0;
  double lum = (((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / (3 * 255.0);
  // The flat quarter of alpha lets white count too: opaque black gives 1.25, opaque white 0.25,
  // and a fully transparent pixel 0.
  return a * (1.0 - lum) + a * 0.25;
}

}  // namespace

::testing::AssertionResult matchesReference(const rt::BitmapData& actual, const std::string& name, int tolerance,
                                            double allowedShare) {
  std::string message;
  auto ref = reference(actual, name, message);
  if (!ref) return ::testing::AssertionFailure() << message;
  // The loops below read both pictures at the same coordinates, so the sizes must agree before any
  // pixel is compared.
  if (ref->width() != actual.width() || ref->height() != actual.height()) {
    return ::testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                         << " differs from the reference's " << ref->width() << "x" << ref->height()
                                         << " (rendered: " << keepActual(actual, name) << ")";
  }
  int maxDiff = 0;
  long over = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      std::uint32_t a = actual.getPixel32(x, y), r = ref->getPixel32(x, y);
      int worst = 0;
      // Shift 24 is alpha, which is compared even where the colours are skipped. A pixel is judged
      // by its worst channel and so counts once at most.
      for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((r >> shift) & 0xFF));
        // Colour channels of nearly transparent pixels carry no information.
        if (shift < 24 && ((a >> 24) < 8 && (r >> 24) < 8)) d = 0;
        worst = std::max(worst, d);
      }
      maxDiff = std::max(maxDiff, worst);
      if (worst > tolerance) ++over;
    }
  }
  // With an allowed share of 0.002, a 248 x 60 picture (14880 pixels) passes with 29 pixels over
  // the tolerance and fails with 30.
  double share = static_cast<double>(over) / (static_cast<double>(actual.width()) * actual.height());
  if (share > allowedShare) {
    return ::testing::AssertionFailure() << name << ": " << over << " pixels (" << share * 100
                                         << " %) differ by more than " << tolerance << ", worst " << maxDiff
                                         << " (rendered: " << keepActual(actual, name) << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult inkMatchesReference(const rt::BitmapData& actual, const std::string& name,
                                               double inkTolerance, int cell) {
  std::string message;
  auto ref = reference(actual, name, message);
  if (!ref) return ::testing::AssertionFailure() << message;
  if (ref->width() != actual.width() || ref->height() != actual.height()) {
    return ::testing::AssertionFailure() << name << ": size differs from the reference"
                                         << " (rendered: " << keepActual(actual, name) << ")";
  }
  // Rounded up so that a partial cell at the right or bottom edge gets a place: 150 rows in cells
  // of 8 make 19, the last holding 6 rows. The cell size must be positive.
  const int cw = (actual.width() + cell - 1) / cell, ch = (actual.height() + cell - 1) / cell;
  std::vector<double> a(static_cast<std::size_t>(cw) * ch), r(a.size());
  double totalA = 0, totalR = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      std::size_t c = static_cast<std::size_t>(y / cell) * cw + x / cell;
      double ia = inkOf(actual.getPixel32(x, y)), ir = inkOf(ref->getPixel32(x, y));
      a[c] += ia;
      r[c] += ir;
      totalA += ia;
      totalR += ir;
    }
  }
  // Both shares below are divided by the reference's ink, so a fully transparent reference has to
  // stop here.
  if (totalR <= 0) return ::testing::AssertionFailure() << name << ": the reference has no ink";
  // Ink that shifts from one cell to another is counted in both, hence the doubled limit below. If
  // 5 % of the ink changes cells, the total stays equal and the moved share is 10 %, within the 16
  // % that a tolerance of 0.08 allows.
  double moved = 0;
  for (std::size_t i = 0; i < a.size(); ++i) moved += std::fabs(a[i] - r[i]);
  double totalShare = std::fabs(totalA - totalR) / totalR;
  double movedShare = moved / totalR;
  // Glyph edges move a little between font builds; whole glyphs moving cells do not.
  if (totalShare > inkTolerance || movedShare > 2 * inkTolerance) {
    return ::testing::AssertionFailure() << name << ": ink differs by " << totalShare * 100 << " % in total and "
                                         << movedShare * 100 << " % cell by cell (rendered: "
                                         << keepActual(actual, name) << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kptest
