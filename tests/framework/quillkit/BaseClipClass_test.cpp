/*
 * Checks that a clip logs like the plain service base but takes its tag from the clip's current
 * name.
 */
#include "framework/quillkit/BaseClipClass.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/Trace.h"

namespace {

class Pop : public BaseClipClass {
 public:
  using BaseClipClass::BaseClipClass;
  using BaseClipClass::logDebug;
  using BaseClipClass::logWarning;
  bool active() const { return isActive; }
};

TEST(BaseClipClass, TagsItsLinesWithTheClipsOwnName) {
  rt::TraceCapture trace;
  auto pop = std::make_shared<Pop>("DataIkouPop");
  EXPECT_EQ(pop->name(), "DataIkouPop");
  pop->logWarning("show() @ x");
  // The debug switch is off by default, so this text and the onDeactivate() line are missing from
  // the expected lines, though the active flag does drop.
  pop->logDebug("hidden");
  pop->onDeactivate();
  EXPECT_FALSE(pop->active());
  pop->setDebugLogEnabled();
  pop->onActivate();
  pop->exit();
  EXPECT_TRUE(pop->active());
  const std::vector<std::string> lines = {"[DataIkouPop] <WARNING> show() @ x", "[DataIkouPop] onActivate()",
                                          "[DataIkouPop] exit()"};
  EXPECT_EQ(trace.lines(), lines);
  // Renaming the clip renames the tag: the name lives in one place.
  pop->setName("Renamed");
  // The switch is still on from above, so this line is written and carries the new tag.
  pop->logDebug("y");
  EXPECT_EQ(trace.lines().back(), "[Renamed] y");
}

}  // namespace
