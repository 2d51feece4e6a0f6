// The rules of one stage of the assembly puzzle: where a released part may go and whether that
// place takes it, which places shake when a place refuses, when the stage is stuck (it cannot be
// finished without undoing), which place a hint shows, undo, the first-clear awards and the save
// of the progress. Pure logic over whole numbers: the puzzle scene hands in what it shows (the
// places' pictures and positions) and shows, plays and flies what the answers say.
//
// Place P is the home of part P; the part table row of P describes both. Places and parts are
// numbered 1..N; the progress arrays have N + 1 entries and entry 0 of hame_no_arr is unused.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

class BaseSharedObject;
class Tables;

class PuzzleRules {
 public:
  // The save slots of a stage run 0..50, so no stage has more parts.
  static constexpr int kMaxParts = 50;
  // A drop lands on a place when it is less than this many units off on each axis.
  static constexpr int kWindow = 30;
  // sakaime line: the boundary between the assembly (above) and the parts strip.
  static constexpr double kSakaimeLine = 530;
  // A refused drop shakes the blocking places for this many frames.
  static constexpr int kShakeFrames = 9;
  // Shake offsets by frame j = 1..9 of a shake (entry 0 unused).
  static constexpr std::array<double, 10> MOVE_YURE_X = {0, 0, 1.25, 2.55, 1.25, 0, -1.25, -2.55, -1.25, 0};
  static constexpr std::array<double, 10> MOVE_YURE_Y = {0, 0, 1.85, 3.75, 1.85, 0, -1.85, -3.75, -1.85, 0};

  // Group codes: how many of a group's listed places must be occupied for it to hold.
  static constexpr int kAll = 100;
  static constexpr int kAny = 200;
  static constexpr int kTwo = 202;

  // One place of the assembly as the scene shows it: whether the art has its picture, whether
  // that picture is shown now, and the picture's position in scene coordinates.
  struct Place {
    bool hasPicture = false;
    bool shown = false;
    double x = 0;
    double y = 0;
  };

  // What a release does. place > 0: the part flies into that place, refused (out_flg 1) or
  // accepted and already recorded (0). place 0: it flies back to the strip, with "SE_OSENAI"
  // when osenai is set (released over the assembly).
  struct Fit {
    int place = 0;
    int out_flg = 0;
    bool osenai = false;
  };

  // What an ended flight into a place does.
  //  bounced: "SE_BOIN", the part flies back; the blocking places have their shake set.
  //  otherwise accepted: "SE_KATI", the place's picture shows, a hint ghost on it closes; then
  //  completed (the awards and the completion follow) or, when stuck, the stuck sign shows with
  //  "SE_TUTI".
  struct Arrival {
    bool bounced = false;
    bool completed = false;
    bool stuck = false;
  };

  // What an undo does. acted false: nothing at all (the stage is complete). Otherwise
  // "SE_OSENAI"; when part > 0 that part went back to the strip from `place` (hide the place's
  // picture and shadows, show the part in its slot, close the hint ghost), and the full stuck test
  // ran: stuck means the sign shows with "SE_TUTI".
  struct Undo {
    bool acted = false;
    int part = 0;
    int place = 0;
    bool stuck = false;
  };

  // What the completion awards: first clear or a repeat, and the key kind of the stage table.
  struct Award {
    bool firstClear = false;
    int kagi = 0;  // kagi: key (kind 1..3)
  };

  // One frame of a shake: place and its offset from its rest position.
  struct Shake {
    int place = 0;
    double dx = 0;
    double dy = 0;
  };

  // Reads stage W_S: N (stage table column 4), the rule record of every part and the saved
  // progress. Progress that fails the checks is dropped (one warning line) and the stage starts
  // empty. A stage with a part count outside 1..50 is not opened: an error line and null.
  static std::unique_ptr<PuzzleRules> open(Tables& tables, BaseSharedObject& so, int world, int stage);
  // "W_S", the stage's name in its art and its log lines.
  static std::string stageName(int world, int stage);

  // The fit test at the release of part T with its picture's centre at (x, y), the picture w wide
  // and h high. places[i] is place i (entry 0 unused).
  Fit upCheck(int part, double x, double y, double w, double h, std::span<const Place> places);
  // The arrival outcome when a flight into place X ends with its refusal mark.
  Arrival arrive(int place, int out_flg);
  // The stuck test: place 0 for the full test, else the test after a placement on that place.
  // Answers true when it found the stage stuck (sign and "SE_TUTI"; no sound while the scene
  // starts); nukasi_flg() tells whether the stage is stuck.
  bool nukasi_check(int place);
  // The hint choice: the free place that can take a part now with the lowest priority; 0 when no
  // place qualifies (one error line).
  int _next_parts() const;
  // The same choice without the error line, for callers that only ask.
  int hintCandidate() const;
  // A granted hint: the choice, and then the time of the grant in the save map as `reward_time`
  // (not flushed). With no place to show, no hint is granted and `reward_time` stays.
  int grantHint(BaseSharedObject& so, double playClock) const;
  // Undo of the part placed last; `places` tells which place pictures are shown.
  Undo _parts_return_btn(std::span<const Place> places);
  // The first-clear awards (once, when the last part is accepted), then the save.
  Award completionAwards(BaseSharedObject& so);
  // The save: slots 0..N of this stage's placements and undo stack, and its state; then a flush.
  void _chudan(BaseSharedObject& so) const;
  // Steps every running shake by one frame.
  std::vector<Shake> stepShakes();
  // Empties the undo stack and the placements (reset and retry); the state stays.
  void clearProgress();

  int world_no() const { return world_; }
  int stage_no() const { return stage_; }
  int max_parts() const { return n_; }
  // hame no: placement. Entry P: the place where part P sits, 0 when not placed.
  const std::vector<int>& hame_no_arr() const { return hame_no_arr_; }
  // The undo stack: entry 0 the count k, entries 1..k the parts in placement order.
  const std::vector<int>& back_arr() const { return back_arr_; }
  int placedCount() const { return back_arr_[0]; }
  bool complete() const { return back_arr_[0] >= n_; }
  // The stage state: 0 new, 1 opened, 2 played, 3 cleared (100 locked).
  int clear_stat() const { return clear_stat_; }
  // nukasi: stuck. 1 while the stage is stuck.
  int nukasi_flg() const { return nukasi_flg_; }
  // yure: shake. Frames of shake left per place.
  const std::vector<int>& yure_arr() const { return yure_arr_; }
  // The part sitting in place X, 0 when the place is free (or out of range).
  int occupant(int place) const;
  bool occupied(int place) const { return occupant(place) != 0; }
  // The part whose picture part P shows (its reuse part when that is a part of the stage).
  int pictureOf(int part) const;

  // The rule records, per place and part 1..N.
  // zentei: prerequisite. [P][0] the code, [P][1..10] the places.
  const std::vector<std::array<int, 11>>& rule_no_arr() const { return rule_no_arr_; }
  // reigai: exception. [P][1..5] further places that part P may fill.
  const std::vector<std::array<int, 6>>& reigai_no_arr() const { return reigai_no_arr_; }
  // daburi: double. The part whose picture part P shows, 0 for its own.
  const std::vector<int>& daburi_arr() const { return daburi_arr_; }
  // kyohi: refusal. Groups 1 and 2 of place P: [P][0] the code, [P][1..5] the places.
  const std::vector<std::array<int, 6>>& out_no_arr() const { return out_no_arr_; }
  const std::vector<std::array<int, 6>>& out_no_arr2() const { return out_no_arr2_; }
  // yusendo: priority. The hint offers the lowest first.
  const std::vector<int>& yusendo_arr() const { return yusendo_arr_; }

  // The group test: whether a group with this code holds over its listed places (0 cells are
  // empty; a place listed twice counts twice).
  bool groupHolds(int code, std::span<const int> places) const;

 private:
  PuzzleRules(int world, int stage, int parts);

  void readRules(Tables& tables);
  void readProgress(BaseSharedObject& so);
  // Why the progress cannot be used, or "" when it is sound.
  std::string progressFault() const;
  bool zenteiMet(int place) const;
  bool refuses(int place) const;
  void shakeHolding(const std::array<int, 6>& group);
  void rebuildOccupants();

  int world_;
  int stage_;
  int n_;
  std::vector<std::array<int, 11>> rule_no_arr_;
  std::vector<std::array<int, 6>> reigai_no_arr_;
  std::vector<int> daburi_arr_;
  std::vector<std::array<int, 6>> out_no_arr_;
  std::vector<std::array<int, 6>> out_no_arr2_;
  std::vector<int> yusendo_arr_;
  int kagi_ = 0;     // stage table column 6: key kind earned at the first clear
  int nanido_ = 0;   // nanido: difficulty, stage table column 3

  std::vector<int> hame_no_arr_;
  std::vector<int> back_arr_;
  int clear_stat_ = 0;
  int nukasi_flg_ = 0;
  std::vector<int> yure_arr_;
  // Derived from hame_no_arr_: the part in each place, 0 when free.
  std::vector<int> occupants_;
};
