/*
 * Decides where the parts of one stage may go and keeps three arrays in step: the placements, the
 * undo stack and the occupants derived from the placements. open loads the table rules and the
 * saved progress; upCheck then records an accepted part at its release, before the flight ends,
 * and arrive reports what the landing means. An undo pops the last part and repeats the stuck test
 * in full. Placements stay in memory until _chudan writes them out, which completionAwards does as
 * its last step.
 */
#include "puzzle/PuzzleRules.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "framework/quillkit/Log.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Value.h"
#include "savedata/BaseSharedObject.h"
#include "savedata/Tables.h"

namespace {

constexpr std::string_view kTag = "PuzzleRules";

// A cell as a whole number: cut toward zero; "null" and anything that is not a number read 0.
int wholeOf(const std::string& cell) { return rt::toInt32(rt::textToNumber(cell)); }

// zenteiMet takes a code outside these three as no prerequisite, while groupHolds answers false
// for it.
bool isGroupCode(int code) { return code == PuzzleRules::kAll || code == PuzzleRules::kAny || code == PuzzleRules::kTwo; }

bool lists(std::span<const int> places, int place) { return std::find(places.begin(), places.end(), place) != places.end(); }

}  // namespace

std::string PuzzleRules::stageName(int world, int stage) { return std::to_string(world) + "_" + std::to_string(stage); }

// Each array gets parts + 1 zeroed entries, so part and place numbers index it directly without an
// offset.
PuzzleRules::PuzzleRules(int world, int stage, int parts)
    : world_(world),
      stage_(stage),
      n_(parts),
      rule_no_arr_(parts + 1),
      reigai_no_arr_(parts + 1),
      daburi_arr_(parts + 1),
      out_no_arr_(parts + 1),
      out_no_arr2_(parts + 1),
      yusendo_arr_(parts + 1),
      hame_no_arr_(parts + 1),
      back_arr_(parts + 1),
      yure_arr_(parts + 1),
      occupants_(parts + 1) {}

std::unique_ptr<PuzzleRules> PuzzleRules::open(Tables& tables, BaseSharedObject& so, int world, int stage) {
  const int parts = wholeOf(tables.getStageData(world, stage, 4));
  if (parts < 1 || parts > kMaxParts) {
    Log::logError(kTag, "open() @ stage " + stageName(world, stage) + " has " + std::to_string(parts) +
                            " parts, not 1 to " + std::to_string(kMaxParts) + ": it is not opened");
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<PuzzleRules> rules(new PuzzleRules(world, stage, parts));
  rules->nanido_ = wholeOf(tables.getStageData(world, stage, 3));
  rules->kagi_ = wholeOf(tables.getStageData(world, stage, 6));
  rules->readRules(tables);
  // Loading does not test for a stuck stage: nukasi_flg_ stays 0 until the caller runs
  // nukasi_check, with place 0 to cover all the loaded placements.
  rules->readProgress(so);
  return rules;
}

void PuzzleRules::readRules(Tables& tables) {
  for (int p = 1; p <= n_; ++p) {
    auto cell = [&](int column) { return wholeOf(tables.getRuleData(world_, stage_, p, column)); };
    for (int c = 0; c <= 10; ++c) rule_no_arr_[p][c] = cell(2 + c);
    // Starts at 1, unlike the group records: exceptions have no code, so columns 13 to 17 fill
    // entries 1 to 5 and entry 0 stays 0.
    for (int c = 1; c <= 5; ++c) reigai_no_arr_[p][c] = cell(12 + c);
    daburi_arr_[p] = cell(18);
    for (int c = 0; c <= 5; ++c) out_no_arr_[p][c] = cell(19 + c);
    for (int c = 0; c <= 5; ++c) out_no_arr2_[p][c] = cell(25 + c);
    yusendo_arr_[p] = cell(31);
  }
}

void PuzzleRules::readProgress(BaseSharedObject& so) {
  const rt::Value data(so.data);
  const rt::Value chudan = data["chudan_data"][world_][stage_];
  const rt::Value back = data["back_data"][world_][stage_];
  // Entry 0 of the placements is never used; it stays 0.
  for (int p = 1; p <= n_; ++p) hame_no_arr_[p] = chudan[p].toInt();
  for (int i = 0; i <= n_; ++i) back_arr_[i] = back[i].toInt();
  // Slots above the count are popped entries, 0 in any save this game wrote.
  const int k = back_arr_[0];
  // Only the start of the loop is clamped: a count of -3 would otherwise index from -2. The count
  // itself stays negative, so progressFault still rejects it.
  for (int i = std::max(k, 0) + 1; i <= n_; ++i) back_arr_[i] = 0;

  const std::string fault = progressFault();
  if (!fault.empty()) {
    Log::logWarning(kTag, "open() @ saved progress of " + stageName(world_, stage_) + " is broken (" + fault +
                              "): the stage starts empty");
    // Both arrays are emptied together because they must describe the same parts. The stage state
    // is read further down and survives, so a stage already cleared does not earn its awards
    // again.
    std::fill(hame_no_arr_.begin(), hame_no_arr_.end(), 0);
    std::fill(back_arr_.begin(), back_arr_.end(), 0);
  }
  // A run that ended while the last part flew into its place saved it placed: a full assembly
  // that never completes and cannot be undone. The last placement is taken back, so the player
  // drops that part again and the stage completes as usual.
  if (fault.empty() && n_ > 0 && back_arr_[0] >= n_) {
    // The checks have passed, so the count is exactly n_ and this entry is a placed part. With 12
    // parts the count goes from 12 to 11.
    const int last = back_arr_[n_];
    Log::logWarning(kTag, "open() @ saved progress of " + stageName(world_, stage_) + " has every part placed: part " +
                              std::to_string(last) + " goes back to the strip");
    hame_no_arr_[last] = 0;
    back_arr_[n_] = 0;
    back_arr_[0] = n_ - 1;
  }
  // Runs after the last placement may have been taken back; earlier, that place would still count
  // as occupied.
  rebuildOccupants();

  clear_stat_ = data["clear_data"][world_][stage_].toInt();
  if (clear_stat_ == 0) clear_stat_ = 1;  // opened; saved at the next save
}

// Answers with the first fault found. The order of the tests matters: each number is range-checked
// before it serves as an index, the place before heldBy and the undo count before the walk over
// the stack.
std::string PuzzleRules::progressFault() const {
  std::vector<int> heldBy(n_ + 1, 0);
  int placed = 0;
  for (int p = 1; p <= n_; ++p) {
    const int x = hame_no_arr_[p];
    if (x < 0 || x > n_) return "part " + std::to_string(p) + " in place " + std::to_string(x);
    if (x == 0) continue;
    if (heldBy[x] != 0) return "place " + std::to_string(x) + " held twice";
    heldBy[x] = p;
    ++placed;
  }
  const int k = back_arr_[0];
  if (k < 0 || k > n_) return "undo count " + std::to_string(k);
  std::vector<bool> seen(n_ + 1, false);
  for (int i = 1; i <= k; ++i) {
    const int t = back_arr_[i];
    if (t < 1 || t > n_) return "undo entry " + std::to_string(i) + " is " + std::to_string(t);
    if (seen[t]) return "part " + std::to_string(t) + " twice in the undo stack";
    seen[t] = true;
    if (hame_no_arr_[t] == 0) return "part " + std::to_string(t) + " in the undo stack is not placed";
  }
  // The k entries are distinct and each is placed, so equal counts prove that the stack holds
  // exactly the placed parts. Parts 2 and 5 placed with only 5 on the stack gives 2 against 1 and
  // fails.
  if (placed != k) return std::to_string(placed) + " parts placed, " + std::to_string(k) + " in the undo stack";
  return "";
}

// After loading, upCheck, the undo and clearProgress change occupants_ themselves; any new code
// that writes hame_no_arr_ must do the same.
void PuzzleRules::rebuildOccupants() {
  std::fill(occupants_.begin(), occupants_.end(), 0);
  for (int p = 1; p <= n_; ++p) {
    if (hame_no_arr_[p] > 0) occupants_[hame_no_arr_[p]] = p;
  }
}

int PuzzleRules::occupant(int place) const {
  // Rule cells are not range-checked when read, so a listed place outside the stage ends here and
  // counts as free.
  if (place < 1 || place > n_) return 0;
  return occupants_[place];
}

int PuzzleRules::pictureOf(int part) const {
  if (part < 1 || part > n_) return part;
  const int d = daburi_arr_[part];
  // Follows one step only: if part 4 names 7 and part 7 names 9, part 4 shows picture 7.
  return d >= 1 && d <= n_ ? d : part;
}

bool PuzzleRules::groupHolds(int code, std::span<const int> places) const {
  // m counts the listed places and k the occupied ones. For places 3 and 5 with only 3 occupied, m
  // is 2 and k is 1: kAny holds, kAll and kTwo do not.
  int m = 0;
  int k = 0;
  for (int place : places) {
    if (place == 0) continue;
    ++m;
    if (occupied(place)) ++k;
  }
  switch (code) {
    case kAll:
      // Without k > 0 an empty group would hold, as 0 equals 0.
      return k > 0 && k == m;
    case kAny:
      return k > 0;
    case kTwo:
      return k >= 2;
    default:
      return false;
  }
}

bool PuzzleRules::zenteiMet(int place) const {
  const auto& r = rule_no_arr_[place];
  return !isGroupCode(r[0]) || groupHolds(r[0], std::span(r).subspan(1));
}

bool PuzzleRules::refuses(int place) const {
  const auto& g1 = out_no_arr_[place];
  const auto& g2 = out_no_arr2_[place];
  bool refused = g1[0] > 0 && groupHolds(g1[0], std::span(g1).subspan(1));
  if (!refused && g2[0] > 0) refused = groupHolds(g2[0], std::span(g2).subspan(1));
  return refused;
}

PuzzleRules::Fit PuzzleRules::upCheck(int part, double x, double y, double w, double h,
                                      std::span<const Place> places) {
  Fit fit;
  if (part >= 1 && part <= n_ && hame_no_arr_[part] == 0) {
    const auto& exc = reigai_no_arr_[part];
    // The first cell decides for the whole list: when it is 0, later exception cells are ignored.
    const bool hasExceptions = exc[1] > 0;
    const std::span<const int> excPlaces = std::span(exc).subspan(1);
    // Tall thin pictures may land anywhere along their height.
    const int limitY = (h >= 120 && h > 3 * w) ? rt::toInt32(h) : kWindow;
    for (int i = 1; i <= n_; ++i) {
      if (static_cast<std::size_t>(i) >= places.size() || !places[i].hasPicture || occupied(i)) continue;
      if (i != part && !(hasExceptions && lists(excPlaces, i))) continue;
      const bool refused = refuses(i);
      // A place with unmet prerequisites is passed over rather than refused, so a later exception
      // place can still take the part, or the drop counts as a miss.
      if (!zenteiMet(i)) continue;
      const int dx = rt::toInt32(x - places[i].x);
      const int dy = rt::toInt32(y - places[i].y);
      // The offsets are already cut toward zero: 29.9 counts as 29 and lands, 30 misses. A picture
      // 40 wide and 200 high has limitY 200, so only its x must be this close.
      if (std::abs(dx) >= kWindow || std::abs(dy) >= limitY) continue;
      // The first place that meets its prerequisites inside the window ends the test, even when
      // it refuses.
      if (!refused) {
        // Recording at the release keeps the place from being offered to another part during the
        // flight. The part was unplaced, so it is not on the stack and the raised count, at most
        // n_, is the index of the new top.
        hame_no_arr_[part] = i;
        occupants_[i] = part;
        back_arr_[0] += 1;
        back_arr_[back_arr_[0]] = part;
      }
      fit.place = i;
      fit.out_flg = refused ? 1 : 0;
      return fit;
    }
  }
  fit.osenai = y < kSakaimeLine;
  return fit;
}

void PuzzleRules::shakeHolding(const std::array<int, 6>& group) {
  const std::span<const int> places = std::span(group).subspan(1);
  // The group is tested again at the arrival, so an undo during the flight can leave nothing to
  // shake.
  if (!groupHolds(group[0], places)) return;
  for (int place : places) {
    if (occupied(place)) yure_arr_[place] = kShakeFrames;
  }
}

PuzzleRules::Arrival PuzzleRules::arrive(int place, int out_flg) {
  Arrival a;
  if (place < 1 || place > n_) return a;
  if (out_flg == 1) {
    a.bounced = true;
    shakeHolding(out_no_arr_[place]);
    if (out_no_arr2_[place][0] > 0) shakeHolding(out_no_arr2_[place]);
    return a;
  }
  if (clear_stat_ < 2) clear_stat_ = 2;
  // The count already includes this part, since upCheck recorded it, so nothing is placed here. A
  // full stage needs no stuck test.
  if (complete()) {
    a.completed = true;
  } else {
    a.stuck = nukasi_check(place);
  }
  return a;
}

// Looks for a free place that refuses. Filling more places cannot stop a group from holding, so
// only an undo can help: if empty place 4 has a kAny group over 2 and 7, placing part 7 at home
// makes the stage stuck.
bool PuzzleRules::nukasi_check(int place) {
  if (place == 0) {
    nukasi_flg_ = 0;
  } else if (nukasi_flg_ == 1) {
    return false;  // stays stuck until an undo tests again
  }
  if (back_arr_[0] <= 0) return false;
  // The examined places: all of them for the full test, else the one just filled.
  auto examines = [&](std::span<const int> group) {
    for (int listed : group) {
      // After a placement only groups that list the new place can have started to hold, so the
      // others are skipped.
      if (place == 0 ? (listed >= 1 && listed <= n_) : listed == place) return true;
    }
    return false;
  };
  for (int j = 1; j <= n_; ++j) {
    const auto& g1 = out_no_arr_[j];
    if (g1[0] <= 0 || occupied(j)) continue;
    const auto& g2 = out_no_arr2_[j];
    const std::span<const int> p1 = std::span(g1).subspan(1);
    const std::span<const int> p2 = std::span(g2).subspan(1);
    if ((examines(p1) && groupHolds(g1[0], p1)) || (examines(p2) && groupHolds(g2[0], p2))) {
      nukasi_flg_ = 1;
      return true;
    }
  }
  return false;
}

int PuzzleRules::hintCandidate() const {
  int best = 0;
  for (int j = 1; j <= n_; ++j) {
    if (occupied(j)) continue;
    const auto& r = rule_no_arr_[j];
    const bool met = r[1] == 0 || (isGroupCode(r[0]) && groupHolds(r[0], std::span(r).subspan(1)));
    if (!met) continue;
    const auto& g1 = out_no_arr_[j];
    const auto& g2 = out_no_arr2_[j];
    if (groupHolds(g1[0], std::span(g1).subspan(1)) || groupHolds(g2[0], std::span(g2).subspan(1))) continue;
    // The best == 0 test is needed because entry 0 of the priorities is 0 and would beat any
    // positive one. The strict comparison gives ties to the lower place: priorities 3, 1, 1 at
    // places 2, 5, 8 choose 5.
    if (best == 0 || yusendo_arr_[j] < yusendo_arr_[best]) best = j;
  }
  return best;
}

int PuzzleRules::_next_parts() const {
  const int place = hintCandidate();
  if (place == 0) {
    Log::logError(kTag, "_next_parts() @ no free place of " + stageName(world_, stage_) +
                            " can take a part now: no hint to show");
  }
  return place;
}

int PuzzleRules::grantHint(BaseSharedObject& so, double playClock) const {
  const int place = _next_parts();
  if (place != 0 && so.data) so.data->set("reward_time", playClock);
  return place;
}

PuzzleRules::Undo PuzzleRules::_parts_return_btn(std::span<const Place> places) {
  Undo u;
  if (complete()) return u;
  // Set before the empty-stack test, so an undo with nothing to take back still counts as acted,
  // with part 0.
  u.acted = true;
  const int k = back_arr_[0];
  if (k == 0) return u;
  const int part = back_arr_[k];
  const int place = hame_no_arr_[part];
  // A part still on its way into the place is not undone: its picture is not shown yet.
  if (static_cast<std::size_t>(place) >= places.size() || !places[place].shown) return u;
  back_arr_[0] = k - 1;
  // _chudan saves the slots above the count too, so the popped entry is zeroed.
  back_arr_[k] = 0;
  hame_no_arr_[part] = 0;
  occupants_[place] = 0;
  u.part = part;
  u.place = place;
  // Must follow the removal above, as it tests what is left; place 0 also clears the stuck flag
  // first.
  u.stuck = nukasi_check(0);
  return u;
}

namespace {

// The container under key (or index) of parent, made an array when it holds none.
template <typename Key>
rt::Value containerAt(const rt::Value& parent, Key key) {
  rt::Value v = parent.get(key);
  if (v.isArray() || v.isObject()) return v;
  // Stored in the parent before it is returned, because _chudan writes its entries through the
  // returned value.
  rt::Value made(rt::Array::make());
  parent.set(key, made);
  return made;
}

}  // namespace

void PuzzleRules::_chudan(BaseSharedObject& so) const {
  if (!so.data) return;
  const rt::Value data(so.data);
  const auto w = static_cast<std::size_t>(world_);
  const auto s = static_cast<std::size_t>(stage_);
  const rt::Value chudan = containerAt(containerAt(containerAt(data, "chudan_data"), w), s);
  const rt::Value back = containerAt(containerAt(containerAt(data, "back_data"), w), s);
  // Starts at 0 because entry 0 of the undo stack is its count.
  for (int i = 0; i <= n_; ++i) {
    chudan.set(static_cast<std::size_t>(i), rt::Value(hame_no_arr_[i]));
    back.set(static_cast<std::size_t>(i), rt::Value(back_arr_[i]));
  }
  containerAt(containerAt(data, "clear_data"), w).set(s, rt::Value(clear_stat_));
  so.flush();
}

PuzzleRules::Award PuzzleRules::completionAwards(BaseSharedObject& so) {
  Award award;
  // Filled on repeat clears too, so callers need firstClear to tell whether a key was earned.
  award.kagi = kagi_;
  if (clear_stat_ < 3) {
    award.firstClear = true;
    // Raised before _chudan runs, so state 3 is saved in the same flush as the awards and a later
    // completion skips this block.
    clear_stat_ = 3;
    const rt::Value data(so.data);  // writes into a missing map go nowhere
    data.set("clear_star", rt::Value(data["clear_star"].toInt() + nanido_));
    data.set("clear_world", rt::Value(world_));
    data.set("clear_stage", rt::Value(stage_));
    // World 7 is the final stage alone: no key and nothing new in the gallery.
    if (world_ != 7) {
      if (kagi_ >= 1 && kagi_ <= 3) {
        const rt::Value keys = containerAt(data, "kagi_su");
        const auto slot = static_cast<std::size_t>(kagi_);
        keys.set(slot, rt::Value(keys[slot].toInt() + 1));
      } else {
        Log::logWarning(kTag, "completionAwards() @ stage " + stageName(world_, stage_) + " earns key kind " +
                                  std::to_string(kagi_) + ", not 1 to 3: no key awarded");
      }
      data.set("view_new", rt::Value(data["view_new"].toInt() + 1));
    }
  }
  _chudan(so);
  return award;
}

std::vector<PuzzleRules::Shake> PuzzleRules::stepShakes() {
  std::vector<Shake> moved;
  for (int p = 1; p <= n_; ++p) {
    if (yure_arr_[p] <= 0) continue;
    yure_arr_[p] -= 1;
    // The counter drops first, so j runs from 1 to 9: 9 becomes 8 and gives 1, and 1 becomes 0 and
    // gives 9, whose zero offset leaves the place at rest.
    const std::size_t j = static_cast<std::size_t>(kShakeFrames - yure_arr_[p]);
    moved.push_back({p, MOVE_YURE_X[j], MOVE_YURE_Y[j]});
  }
  return moved;
}

// Leaves the stuck flag and running shakes as they are and saves nothing. A following
// nukasi_check(0) resets the flag, since it does so before it looks at the empty stack.
void PuzzleRules::clearProgress() {
  std::fill(hame_no_arr_.begin(), hame_no_arr_.end(), 0);
  std::fill(back_arr_.begin(), back_arr_.end(), 0);
  std::fill(occupants_.begin(), occupants_.end(), 0);
}
