// The analytics queue's stored form: the waiting events come back from the save store at
// construction and go back to it, flushed, at every suspension.
#include "services/MyAnalytics.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "framework/SpineFixture.h"

namespace {

TEST(MyAnalytics, TheWaitingQueueSurvivesASuspension) {
  spine::ControllerRig rig;
  rig.main->so->data->set("System.SendWaitingEvents", "IS-SceneChange,*Tutorial,#F007C");
  MyAnalytics analytics;
  EXPECT_EQ(analytics.waitingTokens(), (std::deque<std::string>{"IS-SceneChange", "*Tutorial", "#F007C"}));
  rig.harness.step(3);
  EXPECT_EQ(analytics.waitingTokens().size(), 3u) << "nothing is delivered yet";

  rig.main->so->data->set("System.SendWaitingEvents", "");
  analytics.onDeactivate();
  ASSERT_TRUE(rig.folder.primaryOnDisk());
  EXPECT_EQ(rig.folder.primaryOnDisk()->get("System.SendWaitingEvents").toText(), "IS-SceneChange,*Tutorial,#F007C");
}

TEST(MyAnalytics, AnEmptyStoreGivesAnEmptyQueue) {
  spine::ControllerRig rig;
  MyAnalytics analytics;
  EXPECT_TRUE(analytics.waitingTokens().empty());
  analytics.onDeactivate();
  EXPECT_EQ(rig.folder.primaryOnDisk()->get("System.SendWaitingEvents").toText(), "");
}

}  // namespace
