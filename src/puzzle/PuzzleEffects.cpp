/*
 * Plays a one-shot effect by frames: the last frame's script stops, hides and parks it until
 * playAt restarts it.
 */
#include "puzzle/PuzzleEffects.h"

PuzzleEffect::PuzzleEffect(std::string_view symbol) : rt::MovieClip(symbol) {
  setMouseEnabled(false);
  setMouseChildren(false);
  addFrameScript(totalFrames(), [this] {
    stop();
    setVisible(false);
    setX(kParkX);
    setY(kParkY);
  });
  gotoAndStop(totalFrames());
}

void PuzzleEffect::playAt(rt::Point p) {
  setX(p.x);
  setY(p.y);
  setVisible(true);
  gotoAndPlay(1);
}
