/*
 * Drives the two confetti clips of the completion effect from frame scripts, so the owner only has
 * to let the clip play.
 */
#include "puzzle/ClearMC.h"

namespace {

void burst(rt::MovieClip& effect, bool on) {
  for (const char* name : {"k1", "k2"}) {
    auto* k = effect.child<rt::MovieClip>(name);
    // A clip absent from the art is skipped; the other still bursts.
    if (k == nullptr) continue;
    k->setVisible(on);
    if (on) {
      k->gotoAndPlay(11);
    } else {
      k->stop();
    }
  }
}

}  // namespace

ClearMC::ClearMC() : rt::MovieClip("ClearMC") {
  setMouseEnabled(false);
  setMouseChildren(false);
  addFrameScript(1, [this] { burst(*this, false); });
  addFrameScript(kBurstFrame, [this] { burst(*this, true); });
  addFrameScript(kLastFrame, [this] { stop(); });
}
