// The opt-in chain on the desktop: it starts when the title is left, the dummy identifier comes
// 1000 ms later, the push step completes at once, and a run completes it
// once.
#include "services/MyOptIn.h"

#include <gtest/gtest.h>

#include "framework/LifecycleFixture.h"
#include "runtime/core/Runtime.h"

namespace {

TEST(MyOptIn, LeavingTheTitleCompletesTheChainOneSecondLater) {
  spine::AppFolder folder;
  life::Game game;
  game.runTo(SceneClass::of<TitleScene>());
  MyOptIn& optIn = *game.shori().optIn;
  EXPECT_FALSE(optIn.optInCompleted());

  game.scenes().toScene(SceneClass::of<SelectScene>());
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.harness.traced("[MyOptIn] call() @ オプトイン実行"); }, 50));
  const std::int64_t calledAt = game.harness.nowMs();
  ASSERT_TRUE(game.harness.stepUntil([&] { return optIn.optInCompleted(); }, 100));
  const std::int64_t completedAt = game.harness.nowMs();
  EXPECT_GE(completedAt - calledAt, MyOptIn::kDummyIdfaMs);
  EXPECT_LT(completedAt - calledAt, MyOptIn::kDummyIdfaMs + 50) << "within a frame of the timer";
  for (const char* line : {"[MyOptIn] IDFACompleteHandler() @ IDFA: Dummy_IDFA", "[MyOptIn] IDFA_COMPLETE @ IDFA 処理完了",
                           "[MyOptIn] PUSH_COMPLETE @ プッシュ通知処理完了 => success: false",
                           "[MyOptIn] ALL_COMPLETE @ オプトイン処理完了"}) {
    EXPECT_EQ(game.harness.traceLog().count(line), 1u) << line;
  }

  // Later changes away from the title change nothing.
  game.runTo(SceneClass::of<TitleScene>());
  game.runTo(SceneClass::of<SelectScene>());
  EXPECT_EQ(game.harness.traceLog().count("call() @ オプトイン実行"), 1u);
}

TEST(MyOptIn, ACompletionCallbackRunsOnceTheChainCompletes) {
  spine::AppFolder folder;
  life::Game game;
  int completed = 0;
  game.shori().optIn->call([&] { ++completed; });
  game.harness.advanceMs(999);
  EXPECT_EQ(completed, 0);
  game.harness.advanceMs(1);
  EXPECT_EQ(completed, 1);
}

}  // namespace
