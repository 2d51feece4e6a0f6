// A timeline clip: a Sprite whose frames come from the art library, with frame scripts installed
// from code. The game compares exact frame numbers everywhere, so these are the rules:
//
// Frames and children
//  - Frames are numbered from 1 to totalFrames(). A new clip stands on frame 1 and plays.
//  - The art places children on frame spans. A child is made the first time the playhead enters
//    its span and the same instance is kept for the clip's life: it is in the clip's child list
//    on the frames of its span (named children keep their name there) and out of it elsewhere,
//    and it keeps its own state (its own playhead included) while it is out. Timeline children
//    stack in the art's layer order; children added from code stay where code put them. A child
//    that code took out or moved elsewhere is not taken back while the playhead stays in its
//    span; entering the span again from outside adds it again (a new instance when the old one
//    now has another parent).
//  - On every frame the art gives each present child its placement, alpha and visibility, from
//    its keyframes, tweened between keyframes that ask for it. A property group that code has set
//    on the child (see DisplayObject) is left alone from then on.
//  - A new clip has the children and placement of frame 1 already in its constructor.
//
// Entering a frame (by the playhead or by a goto) does, in this order: the art's children and
// placement for the frame; the art's stop, when the frame is one of its stop frames (the art flag
// "stopAtEnd" makes the last frame one); the frame script installed for the frame, if any. So a
// script may call play() on an art stop frame and the clip plays on.
//
// Playing, one frame per tick
//  - In the Timeline phase of every tick (after input, before the enterFrame broadcast and
//    drawing) each clip that plays moves one frame, whether or not it is on the stage, in the
//    order the clips were made. After the last frame it goes to frame 1, unless the last frame
//    stops it; a clip of one frame does not move.
//  - A new clip is drawn on frame 1 once, in the first frame drawn after it was made, and moves
//    from the next Timeline phase on. Its frame-1 script (installed after construction, so it
//    could not run then) runs at the first script point after it was made: the Timeline phase for
//    clips made before it (by timers, input handlers, or earlier drawing), the same Timeline
//    phase for clips its scripts and new timeline children make, and the end of the enterFrame
//    broadcast, just before drawing, for clips that enterFrame handlers make.
//  - A goto before that script point counts as the entry: the clip then moves at the next
//    Timeline phase.
//
// Control from code
//  - gotoAndPlay(f) / gotoAndStop(f) move to f at once and run f's script at once, before
//    anything is drawn, even when f is the current frame. Frames are clamped to 1..totalFrames; an
//    unknown label is traced and ignored.
//  - play() and stop() only change whether the clip plays; the current frame stays.
//  - nextFrame() / prevFrame() go one frame on or back and stop (nothing at the ends).
//  - A script may destroy the clip, call gotos (which nest) or remove the clip from its parent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/ArtSymbol.h"
#include "runtime/display/Sprite.h"

namespace rt {

class MovieClip : public Sprite {
 public:
  // An empty clip of one frame.
  MovieClip();
  // The clip of a library symbol. A missing symbol, or one that is not a clip, gives an empty clip
  // of one frame and an error line in the trace (create it with ArtLibrary::create to catch it).
  explicit MovieClip(std::string_view symbolName);
  explicit MovieClip(std::shared_ptr<const ArtSymbol> symbol);
  ~MovieClip() override;

  int currentFrame() const { return frame_; }
  int totalFrames() const { return total_; }
  bool isPlaying() const { return playing_; }
  // The label of the current frame or of the nearest labelled frame before it; empty when none.
  std::string currentLabel() const;
  // The label set on the current frame itself; empty when none.
  std::string currentFrameLabel() const;

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label);
  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label);
  void nextFrame();
  void prevFrame();

  // Installs (or with an empty function removes) the script of a frame, numbered from 1. One
  // script per frame: a second call replaces the first. Frames outside 1..totalFrames are ignored.
  void addFrameScript(int frame, std::function<void()> script);

  // The symbol this clip was made from (null for a clip made in code).
  const std::shared_ptr<const ArtSymbol>& symbol() const { return symbol_; }

  // The Timeline phase: moves every playing clip one frame (installed by the Stage).
  static void advanceAll();
  // The script point before drawing: runs the entry of clips made since the Timeline phase
  // (installed by the Stage as the first Render step).
  static void enterPending();
  // How many clips exist (for tests and the benchmark).
  static std::size_t liveClipCount();

 private:
  void init(std::shared_ptr<const ArtSymbol> symbol);
  int frameOfLabel(std::string_view label) const;
  // Moves to frame f (already clamped) and runs the entry steps above.
  void enterFrame(int f);
  void applyTimeline(int f);
  // Whether what this clip's timeline moves can show in a frame.
  bool mayShow() const;
  void step();

  std::shared_ptr<const ArtSymbol> symbol_;
  const ClipTimeline* timeline_ = nullptr;
  int frame_ = 1;
  int total_ = 1;
  bool playing_ = true;
  bool entered_ = false;  // the frame-1 script point (or a goto) has happened
  std::vector<std::function<void()>> scripts_;  // index frame - 1
  // The kept instance of each art track (null until first made), and whether the timeline put it
  // in the child list itself.
  std::vector<std::shared_ptr<DisplayObject>> trackObjects_;
  std::vector<bool> trackPresent_;
  std::size_t registryIndex_ = 0;
};

}  // namespace rt
