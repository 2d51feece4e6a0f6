// The key-economy check on small stage sets: a set that cannot get stuck passes; one that gets
// stuck, one that leaves no key for the final stage and one with a stage no key opens are named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_lint/KeyEconomy.h"

namespace {

using Stages = std::vector<KeyEconomy::Stage>;

struct Case {
  const char* what;
  Stages stages;
  const char* problem;  // a fragment of the first problem; "" for none
};

TEST(KeyEconomy, FindsEveryWayAPlayerCanRunOutOfKeys) {
  const Case cases[] = {
      {"each stage earns what it costs", {{"1_1", 1, 1}, {"1_2", 2, 2}, {"1_3", 3, 3}, {"1_4", 1, 1}}, ""},
      {"kinds trade round in a ring", {{"1_1", 1, 2}, {"1_2", 2, 3}, {"1_3", 3, 1}, {"1_4", 2, 2}}, ""},
      {"kind 2 is spent twice but never earned", {{"1_1", 2, 1}, {"1_2", 2, 1}, {"1_3", 1, 1}}, "stuck with keys"},
      {"every order ends short of kind 1", {{"1_1", 1, 2}, {"1_2", 2, 1}, {"1_3", 1, 3}},
       "no key of kind 1 is left for the final stage"},
      {"a stage no key opens", {{"1_1", 1, 1}, {"1_2", 0, 1}}, "1_2: unlock key kind 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto problems = KeyEconomy::check(c.stages);
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_FALSE(problems.empty());
      EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    }
  }
}

TEST(KeyEconomy, AnEarnedKindThatIsNoKeyEarnsNothing) {
  // 1_1 earns "kind 7", which the award ignores: the second kind-1 stage can never open.
  // (Clearing 1_2 first and then 1_1 does not get stuck, but leaves no kind-1 key for the end.)
  const auto problems = KeyEconomy::check({{"1_1", 1, 7}, {"1_2", 1, 1}});
  bool stuck = false;
  for (const auto& p : problems) stuck |= p.find("stuck") != std::string::npos;
  EXPECT_TRUE(stuck) << problems.size() << " problems";
}

}  // namespace
