#include "KeyEconomy.h"

#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "savedata/Tables.h"

namespace {

constexpr int kKinds = 3;
constexpr int kStart = 1;  // keys of each kind at the first run

int cellNumber(const std::string& cell) { return std::atoi(cell.c_str()); }

// A stage's pair of kinds as one index 0..8; earned kinds outside 1..3 earn nothing (kind 0).
struct Pair {
  int unlock;
  int earn;
  bool operator<(const Pair& o) const { return unlock != o.unlock ? unlock < o.unlock : earn < o.earn; }
};

}  // namespace

std::vector<KeyEconomy::Stage> KeyEconomy::read(Tables& tables) {
  std::vector<Stage> out;
  for (int w = 1; w <= 6; ++w) {
    for (int s = 1; s <= 5; ++s) {
      Stage st;
      st.key = std::to_string(w) + "_" + std::to_string(s);
      st.unlock = cellNumber(tables.getStageData(w, s, 5));
      st.earn = cellNumber(tables.getStageData(w, s, 6));
      out.push_back(st);
    }
  }
  return out;
}

std::vector<std::string> KeyEconomy::check(const std::vector<Stage>& stages) {
  std::vector<std::string> problems;
  std::map<Pair, int> count;
  for (const Stage& st : stages) {
    if (st.unlock < 1 || st.unlock > kKinds) {
      problems.push_back(st.key + ": unlock key kind " + std::to_string(st.unlock) + " is no key; the stage can never open");
      continue;
    }
    const int earn = st.earn >= 1 && st.earn <= kKinds ? st.earn : 0;
    ++count[{st.unlock, earn}];
  }
  if (!problems.empty()) return problems;

  // A state is the number of cleared stages of each pair. Only the states in which every
  // unlocked stage is cleared can be dead ends: an unlocked stage can always be played. And any
  // order that unlocks several stages before clearing them reaches no more than unlocking and
  // clearing them one by one, since a clear only adds keys.
  const std::vector<std::pair<Pair, int>> pairs(count.begin(), count.end());
  using State = std::vector<int>;
  auto held = [&](const State& s) {
    std::array<int, kKinds + 1> keys{};
    for (int k = 1; k <= kKinds; ++k) keys[k] = kStart;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      keys[pairs[i].first.unlock] -= s[i];
      keys[pairs[i].first.earn] += s[i];
    }
    return keys;
  };
  std::set<State> seen;
  std::vector<State> todo{State(pairs.size(), 0)};
  seen.insert(todo.front());
  while (!todo.empty()) {
    const State s = todo.back();
    todo.pop_back();
    const auto keys = held(s);
    bool done = true;
    bool moved = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (s[i] == pairs[i].second) continue;
      done = false;
      if (keys[pairs[i].first.unlock] < 1) continue;
      moved = true;
      State next = s;
      ++next[i];
      if (seen.insert(next).second) todo.push_back(next);
    }
    if (done) {
      for (int k = 1; k <= kKinds; ++k) {
        if (keys[k] < 1) {
          problems.push_back("after all 30 stages no key of kind " + std::to_string(k) + " is left for the final stage");
        }
      }
      continue;
    }
    if (!moved) {
      std::string what;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!what.empty()) what += ", ";
        what += std::to_string(s[i]) + " of " + std::to_string(pairs[i].second) + " stages (unlock " +
                std::to_string(pairs[i].first.unlock) + ", earn " + std::to_string(pairs[i].first.earn) + ")";
      }
      problems.push_back("stuck with keys " + std::to_string(keys[1]) + "/" + std::to_string(keys[2]) + "/" +
                         std::to_string(keys[3]) + " after clearing " + what);
      return problems;  // one dead end says enough
    }
  }
  return problems;
}
