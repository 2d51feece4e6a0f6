/*
 * Builds a clip's children from a symbol's tracks and moves its playhead through the frames. Each
 * clip registers itself in one process-wide list; advanceAll walks that list to step the clips,
 * and enterPending later walks its tail for clips still without their entry. Both go through step,
 * which either runs the script of the starting frame or hands the next frame to enterFrame. Gotos
 * reach enterFrame directly, so playhead moves share one order: children, stop, script. Registry
 * indices must stay fixed while a walk runs, so destroyed clips leave null slots that are squeezed
 * out afterwards.
 */
#include "runtime/display/MovieClip.h"

#include <algorithm>
#include <exception>

#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"

namespace rt {

namespace {

// Every clip in the order it was made; the Timeline phase walks it.
struct ClipRegistry {
  // A clip's registryIndex_ is its position here; a null marks a destroyed clip.
  std::vector<MovieClip*> clips;
  std::size_t holes = 0;
  // Depth of walks in progress, so a nested walk cannot let the slots be compacted under an outer
  // one.
  int walking = 0;
  std::size_t enteredUpTo = 0;  // every clip before this index has had its entry

  static ClipRegistry& get() {
    static ClipRegistry r;
    return r;
  }
};

double eased(double t, Ease e) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::In:
      return t * t;
    case Ease::Out:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOut:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

ChildKey keyAt(const ChildTrack& tr, int f) {
  if (tr.keys.empty()) return ChildKey{tr.from};
  // The last key at or before f (the first key when f is before all of them).
  auto it = std::upper_bound(tr.keys.begin(), tr.keys.end(), f,
                             [](int frame, const ChildKey& k) { return frame < k.frame; });
  if (it == tr.keys.begin()) return tr.keys.front();
  const ChildKey& k = *(it - 1);
  // The key holds unblended when it does not tween, is the last one, or its successor lies past
  // the track's span. The final test also keeps the division below from dividing by zero.
  if (!k.tween || it == tr.keys.end() || it->frame > tr.to || it->frame <= k.frame) return k;
  const ChildKey& n = *it;
  // With keys on frames 1 and 11, frame 6 gives 5 / 10 = 0.5 before easing, so x going from 0 to
  // 100 stands at 50 under Linear. Fields not mixed below, such as visible, keep the earlier key's
  // value.
  const double t = eased(static_cast<double>(f - k.frame) / (n.frame - k.frame), k.ease);
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  ChildKey r = k;
  r.x = mix(k.x, n.x);
  r.y = mix(k.y, n.y);
  r.scaleX = mix(k.scaleX, n.scaleX);
  r.scaleY = mix(k.scaleY, n.scaleY);
  r.rotation = mix(k.rotation, n.rotation);
  r.alpha = mix(k.alpha, n.alpha);
  return r;
}

// Stops a script's exception here, so the registry walk goes on to the other clips and its walking
// count is still brought back down.
void runGuarded(const std::function<void()>& fn, int frame) {
  try {
    fn();
  } catch (const std::exception& e) {
    trace("[MovieClip] <ERROR> frame script of frame " + std::to_string(frame) + " @ " + e.what());
  } catch (...) {
    trace("[MovieClip] <ERROR> frame script of frame " + std::to_string(frame) + " @ unknown exception");
  }
}

}  // namespace

MovieClip::MovieClip() { init(nullptr); }

MovieClip::MovieClip(std::string_view symbolName) {
  auto sym = ArtLibrary::get().find(symbolName);
  if (!sym || sym->kind != ArtSymbol::Kind::Clip) {
    trace("[MovieClip] <ERROR> MovieClip @ no clip symbol \"" + std::string(symbolName) + "\"");
    sym = nullptr;
  }
  init(std::move(sym));
}

MovieClip::MovieClip(std::shared_ptr<const ArtSymbol> symbol) {
  if (symbol && symbol->kind != ArtSymbol::Kind::Clip) {
    trace("[MovieClip] <ERROR> MovieClip @ \"" + symbol->name + "\" is not a clip");
    symbol = nullptr;
  }
  init(std::move(symbol));
}

MovieClip::~MovieClip() {
  auto& r = ClipRegistry::get();
  if (registryIndex_ < r.clips.size() && r.clips[registryIndex_] == this) {
    // The slot is nulled, not erased: erasing would shift the indices stored in later clips and
    // upset a walk in progress.
    r.clips[registryIndex_] = nullptr;
    ++r.holes;
  }
}

void MovieClip::init(std::shared_ptr<const ArtSymbol> symbol) {
  auto& r = ClipRegistry::get();
  registryIndex_ = r.clips.size();
  // Registered before applyTimeline makes the children, so a parent stands ahead of them in the
  // walk order.
  r.clips.push_back(this);

  symbol_ = std::move(symbol);
  timeline_ = symbol_ ? &symbol_->clip : nullptr;
  // At least one frame, so the clamps in the gotos have a valid range and scripts_ has an entry
  // for frame 1.
  total_ = timeline_ ? std::max(1, timeline_->frames) : 1;
  scripts_.resize(static_cast<std::size_t>(total_));
  if (timeline_) {
    trackObjects_.resize(timeline_->tracks.size());
    trackPresent_.resize(timeline_->tracks.size(), false);
  }
  frame_ = 1;
  applyTimeline(1);
  // The stop of frame 1 is applied here because the first step runs the script alone, without
  // enterFrame. The binary search relies on stops being sorted.
  if (timeline_ && std::binary_search(timeline_->stops.begin(), timeline_->stops.end(), 1)) playing_ = false;
}

int MovieClip::frameOfLabel(std::string_view label) const {
  if (timeline_) {
    for (const auto& [name, f] : timeline_->labels) {
      if (name == label) return f;
    }
  }
  // Frames count from 1, so 0 is free to mean that no label matched.
  return 0;
}

std::string MovieClip::currentLabel() const {
  std::string best;
  int bestFrame = 0;
  if (timeline_) {
    for (const auto& [name, f] : timeline_->labels) {
      // Labels may come in any order; the highest frame not past the playhead wins. With labels on
      // 1 and 10, frame 7 answers the one on 1.
      if (f <= frame_ && f > bestFrame) {
        best = name;
        bestFrame = f;
      }
    }
  }
  return best;
}

std::string MovieClip::currentFrameLabel() const {
  if (timeline_) {
    for (const auto& [name, f] : timeline_->labels) {
      if (f == frame_) return name;
    }
  }
  return {};
}

void MovieClip::gotoAndPlay(int frame) {
  // Set before entering, so a stop frame or the frame's script can still halt the clip.
  playing_ = true;
  enterFrame(std::clamp(frame, 1, total_));
}

void MovieClip::gotoAndStop(int frame) {
  playing_ = false;
  enterFrame(std::clamp(frame, 1, total_));
}

void MovieClip::gotoAndPlay(std::string_view label) {
  const int f = frameOfLabel(label);
  if (f == 0) {
    trace("[MovieClip] <WARNING> gotoAndPlay @ no frame label \"" + std::string(label) + "\"");
    // Returns before playing_ is touched, so an unknown label changes neither the frame nor
    // whether the clip plays.
    return;
  }
  gotoAndPlay(f);
}

void MovieClip::gotoAndStop(std::string_view label) {
  const int f = frameOfLabel(label);
  if (f == 0) {
    trace("[MovieClip] <WARNING> gotoAndStop @ no frame label \"" + std::string(label) + "\"");
    return;
  }
  gotoAndStop(f);
}

void MovieClip::nextFrame() {
  playing_ = false;
  if (frame_ < total_) enterFrame(frame_ + 1);
}

void MovieClip::prevFrame() {
  playing_ = false;
  if (frame_ > 1) enterFrame(frame_ - 1);
}

void MovieClip::addFrameScript(int frame, std::function<void()> script) {
  if (frame < 1 || frame > total_) return;
  scripts_[static_cast<std::size_t>(frame - 1)] = std::move(script);
}

void MovieClip::enterFrame(int f) {
  frame_ = f;
  // Marks the entry as done before the script runs, so a goto ahead of the first step makes that
  // step move on instead of running a script again.
  entered_ = true;
  applyTimeline(f);
  if (timeline_ && std::binary_search(timeline_->stops.begin(), timeline_->stops.end(), f)) playing_ = false;
  // Copied: the script may replace itself or destroy the clip.
  auto script = scripts_[static_cast<std::size_t>(f - 1)];
  // The clip may be gone once this returns, so no member is used after it.
  if (script) runGuarded(script, f);
}

// The first call runs the script of frame 1, whose children init already placed, and does not
// move. A three-frame clip that keeps playing then goes 2, 3, 1.
void MovieClip::step() {
  if (!entered_) {
    entered_ = true;
    auto script = scripts_[static_cast<std::size_t>(frame_ - 1)];
    if (script) runGuarded(script, frame_);
    return;
  }
  if (!playing_ || total_ <= 1) return;
  enterFrame(frame_ < total_ ? frame_ + 1 : 1);
}

// Brings the child list and placements in line with frame f. trackPresent_ remembers which spans
// the playhead was in, so children are added on entering a span, not on each frame within it.
void MovieClip::applyTimeline(int f) {
  if (!timeline_) return;
  const auto& tracks = timeline_->tracks;
  // The children's keys are written straight into their fields, past the setters' stamps (adding
  // and removing children go through their own). A clip without children draws nothing of its
  // own: its frames change no pixels.
  bool made = false, moved = false, maskMoved = false;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const ChildTrack& tr = tracks[i];
    const bool in = f >= tr.from && f <= tr.to;
    if (!in) {
      if (trackPresent_[i]) {
        trackPresent_[i] = false;
        // A child that code moved to another parent is left there. trackObjects_ still owns a
        // removed child, which keeps its state for the next entry.
        if (auto& obj = trackObjects_[i]; obj && obj->parent() == this) removeChild(obj.get());
      }
      continue;
    }
    if (!trackPresent_[i]) {
      // Set before creation can fail, so a missing symbol is traced once per entry into the span
      // rather than every frame.
      trackPresent_[i] = true;
      auto obj = trackObjects_[i];
      // A kept instance without a parent is reused; one that now has another parent is replaced by
      // a new one.
      if (!obj || (obj->parent() && obj->parent() != this)) {
        obj = tr.inlineSymbol ? ArtLibrary::get().instantiate(tr.inlineSymbol) : ArtLibrary::get().tryCreate(tr.symbol);
        if (!obj) {
          trace("[MovieClip] <ERROR> " + (symbol_ ? symbol_->name : std::string("MovieClip")) + " @ no art symbol \"" +
                tr.symbol + "\" for child \"" + tr.name + "\"");
          continue;
        }
        if (!tr.name.empty()) obj->setName(tr.name);
        trackObjects_[i] = obj;
        made = true;
      }
      if (obj->parent() != this) {
        // Stack by layer: above the nearest lower track present, else below the nearest higher one.
        int at = 0;
        bool placed = false;
        for (std::size_t j = i; j-- > 0;) {
          if (trackObjects_[j] && trackObjects_[j]->parent() == this) {
            // If track 0's child is at index 0 and track 2's at 1, track 1's child goes in at 1
            // and pushes the latter to 2.
            at = getChildIndex(trackObjects_[j].get()) + 1;
            placed = true;
            break;
          }
        }
        if (!placed) {
          for (std::size_t j = i + 1; j < tracks.size(); ++j) {
            if (trackObjects_[j] && trackObjects_[j]->parent() == this) {
              at = getChildIndex(trackObjects_[j].get());
              break;
            }
          }
        }
        addChildAt(obj, at);
      }
    }
    DisplayObject* obj = trackObjects_[i].get();
    // Skips a child that could not be made, or that code took out while its span lasts.
    if (!obj || obj->parent() != this) continue;
    const ChildKey k = keyAt(tr, f);
    bool changed = false;
    auto write = [&changed](auto& field, auto value) {
      // Compared before writing, so a frame that repeats the same values does not count as a
      // change.
      if (field != value) changed = true;
      field = value;
    };
    if (!obj->codePlacement_) {
      write(obj->x_, k.x);
      write(obj->y_, k.y);
      write(obj->scaleX_, k.scaleX);
      write(obj->scaleY_, k.scaleY);
      write(obj->rotation_, k.rotation);
    }
    if (!obj->codeColor_) write(obj->color_.alphaMultiplier, k.alpha);
    if (!obj->codeVisible_) write(obj->visible_, k.visible);
    moved = moved || changed;
    // Tracked apart from moved because a mask affects what it masks, so its change counts even
    // when mayShow answers false.
    maskMoved = maskMoved || (changed && obj->isMask());
  }
  if (maskMoved || (moved && mayShow())) DisplayVersion::bump();
  // Masks are linked after the track loop, when mask and masked child can both exist whatever
  // their track order. If one is made on a later frame, that frame makes the link.
  if (made) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i].maskedBy.empty() || !trackObjects_[i]) continue;
      for (std::size_t j = 0; j < tracks.size(); ++j) {
        if (tracks[j].name == tracks[i].maskedBy && trackObjects_[j]) {
          if (trackObjects_[i]->mask() != trackObjects_[j].get()) trackObjects_[i]->setMask(trackObjects_[j]);
          break;
        }
      }
    }
  }
}

bool MovieClip::mayShow() const {
  // Hidden or off the stage, what the timeline moves shows in no frame; showing it again (or
  // adding it) moves the stamp then. A mask keeps masking while hidden, so it always counts.
  if (stage() == nullptr) return false;
  bool hidden = false;
  // Climbs on past a hidden ancestor, since one further up may be a mask, which settles the answer
  // as true.
  for (const DisplayObject* o = this; o != nullptr; o = o->parent()) {
    if (o->isMask()) return true;
    hidden = hidden || !o->visible_;
  }
  return !hidden;
}

namespace {

// Drops the slots of destroyed clips once no walk runs; answers whether the indices moved.
bool compactRegistry(ClipRegistry& r) {
  if (r.walking != 0 || r.holes == 0) return false;
  std::erase(r.clips, nullptr);
  r.holes = 0;
  r.enteredUpTo = r.clips.size();
  return true;
}

}  // namespace

void MovieClip::advanceAll() {
  auto& r = ClipRegistry::get();
  ++r.walking;
  // Clips from this index on were made during the walk. One that a goto has already entered is
  // skipped, or it would move in the same phase.
  const std::size_t before = r.clips.size();
  // Clips made during the walk (by scripts, or as new timeline children) only get their entry.
  for (std::size_t i = 0; i < r.clips.size(); ++i) {
    MovieClip* c = r.clips[i];
    if (!c) continue;
    if (i >= before && c->entered_) continue;
    auto keep = c->self();  // a script may drop the last owner
    c->step();
  }
  r.enteredUpTo = r.clips.size();
  --r.walking;
  if (compactRegistry(r)) {
    // Compaction closed the gaps, so each clip learns its new slot; its destructor depends on it.
    for (std::size_t i = 0; i < r.clips.size(); ++i) r.clips[i]->registryIndex_ = i;
  }
}

void MovieClip::enterPending() {
  auto& r = ClipRegistry::get();
  ++r.walking;
  for (std::size_t i = std::min(r.enteredUpTo, r.clips.size()); i < r.clips.size(); ++i) {
    MovieClip* c = r.clips[i];
    // With entered clips passed over, step can only run the frame-1 script here and never moves a
    // playhead.
    if (!c || c->entered_) continue;
    auto keep = c->self();
    c->step();
  }
  r.enteredUpTo = r.clips.size();
  --r.walking;
  if (compactRegistry(r)) {
    for (std::size_t i = 0; i < r.clips.size(); ++i) r.clips[i]->registryIndex_ = i;
  }
}

std::size_t MovieClip::liveClipCount() {
  const auto& r = ClipRegistry::get();
  return r.clips.size() - r.holes;
}

}  // namespace rt
