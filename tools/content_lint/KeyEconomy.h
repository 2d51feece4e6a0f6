// The key economy of the stage table: starting with one key of each kind and every stage locked,
// can a player who unlocks and clears the stages of worlds 1 to 6 in any order always go on, and
// then unlock the final stage with one key of each kind? It works on the counts of stages by
// (unlock kind, earned kind), since stages of one pair are interchangeable for the keys.
#pragma once

#include <string>
#include <vector>

class Tables;

class KeyEconomy {
 public:
  struct Stage {
    std::string key;  // "1_2"
    int unlock = 0;   // stage table column 5: the kind spent
    int earn = 0;     // column 6: the kind earned at the first clear
  };

  // The stages of worlds 1 to 6 as the stage table gives them.
  static std::vector<Stage> read(Tables& tables);
  // Problems found, one line each; none when no order of play can get stuck.
  static std::vector<std::string> check(const std::vector<Stage>& stages);
};
