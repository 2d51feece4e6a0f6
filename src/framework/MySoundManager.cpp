/*
 * Keeps effects and music in two maps that own their sounds, and turns calls by name into calls on
 * the sound found there. Music runs through one current name, which a new start replaces and a
 * stop clears; effects run through a cache of borrowed pointers, where a start beyond the limit
 * stops the least recently started one. A volume change reaches the sounds and the save data at
 * once, while the flush waits for a countdown in the frame step. A name must be registered before
 * any other call can reach its sound.
 */
#include "framework/MySoundManager.h"

#include <algorithm>
#include <cmath>

#include "framework/Main.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Event.h"

namespace {

// A volume as saved: a broken save must not make the game deafening or feed the mixer NaN. What
// is not a number reads as the first-run volume; the save keeps it until the next volume change.
double savedVolume(const rt::Value& v, const char* key) {
  // NaN needs its own test, because both comparisons inside std::clamp are false for it and it
  // would come out unchanged. Out-of-range numbers are clamped without a warning: 7 reads as 1,
  // -0.2 as 0.
  if (!v.isNumeric() || std::isnan(v.toNumber())) {
    Log::logWarning("MySoundManager", std::string("MySoundManager() @ ") + key + " が数値ではありません: " + v.toText());
    return 1;
  }
  return std::clamp(v.toNumber(), 0.0, 1.0);
}

}  // namespace

MySoundManager::MySoundManager(Main* main) : main(main) {
  // The listener holds a bare `this`, so the manager must stay at one address; the deleted copy
  // operations see to that.
  sprite.addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { sound_loop(); });
  BaseSharedObject* so = main ? main->so.get() : nullptr;
  if (so) {
    // While the marker reads as 0 the defaults are written and the marker is set to 1, so later
    // starts leave the player's volumes alone.
    if (so->data->get("masterVolIni").toInt() == 0) {
      so->data->set("masterVolIni", 1);
      so->data->set("bgmVol", 1);
      so->data->set("seVol", 1);
      so->flush();
    }
    _bgmVol = savedVolume(so->data->get("bgmVol"), "bgmVol");
    _seVol = savedVolume(so->data->get("seVol"), "seVol");
  }
  // The delay is counted in frames: at 30 fps the flush comes on the 30th step after the last
  // change. Without Main it is 0, and the next step ends the countdown.
  soDelayMax = main ? main->fps : 0;
}

// Without a Main nothing is refused, so the manager also works on its own.
bool MySoundManager::refused() const { return main && main->chudanFlg == 1; }

// The pointer stays owned by the registry. Entries are never erased from it, which is why the
// cache can hold such pointers for as long as the manager lives.
MySound* MySoundManager::findSE(std::string_view name) const {
  auto it = mySoundSEArr.find(name);
  return it == mySoundSEArr.end() ? nullptr : it->second.get();
}

MySound* MySoundManager::findBGM(std::string_view name) const {
  auto it = mySoundBGMArr.find(name);
  return it == mySoundBGMArr.end() ? nullptr : it->second.get();
}

// ---- registration ----

void MySoundManager::add(Registry& registry, const std::string& name, const std::string& SoundClass, double startTime,
                         int loops, double vol) {
  if (name.empty() || registry.count(name)) return;
  if (vol > VOLME_250) vol = VOLME_250;
  registry.emplace(name, std::make_unique<MySound>(SoundClass, startTime, loops, vol, name));
}

void MySoundManager::addSE(const std::string& name, const std::string& SoundClass, double startTime, int loops,
                           double vol, bool sugu) {
  // Must run before add(), which registers the name and would make this test fail. The map's size
  // before the insertion is the next number: 0, 1, 2 and so on.
  if (!name.empty() && !mySoundSEArr.count(name)) seOrder.emplace(name, static_cast<int>(seOrder.size()));
  add(mySoundSEArr, name, SoundClass, startTime, loops, vol);
}

void MySoundManager::addBGM(const std::string& name, const std::string& SoundClass, double startTime, int loops,
                            double vol, bool sugu) {
  add(mySoundBGMArr, name, SoundClass, startTime, loops, vol);
}

// ---- frame step ----

void MySoundManager::sound_loop() {
  // The countdown comes before the suspension test, so a pending flush is still carried out if
  // frames arrive while the app is suspended.
  if (soDelayFlg) {
    ++soDelayCnt;
    if (soDelayCnt >= soDelayMax) {
      if (main && main->so) main->so->flush();
      soDelayFlg = 0;
      soDelayCnt = 0;
    }
  }
  if (refused()) return;
  // Music is stepped for loops and fades, effects for loops alone. A fade-out's completion changes
  // only currentBGM, not the map, so it cannot upset this iteration.
  for (auto& [name, s] : mySoundBGMArr) {
    if (s->isPlay() && (s->isLoop() || s->isFade())) s->sound_loop();
  }
  for (auto& [name, s] : mySoundSEArr) {
    if (s->isPlay() && s->isLoop()) s->sound_loop();
  }
}

// ---- music ----

void MySoundManager::startBGM(const std::string& name, int fadeMs) {
  // Asking for the music that is already current leaves it running instead of starting it over.
  if (refused() || name == currentBGM) return;
  MySound* next = findBGM(name);
  // An unknown name returns before anything is stopped, so the old music plays on.
  if (!next) return;
  // Stopping the current music runs a pending fade-out completion, which clears the name.
  if (MySound* current = findBGM(currentBGM)) current->_stop();
  next->_play(fadeMs);
  // Assigned after the stop: set any earlier, the new name would be wiped by the fade-out
  // completion that the stop can run.
  currentBGM = name;
}

void MySoundManager::playBGM(const std::string& name) { startBGM(name, 0); }

void MySoundManager::playFadeBGM(const std::string& name, int fadeMs) { startBGM(name, fadeMs); }

void MySoundManager::stopBGM() {
  if (refused()) return;
  if (MySound* current = findBGM(currentBGM)) current->_stop();
  // Cleared even if no sound was found; a name left here would make the next playBGM() of it
  // return at once.
  currentBGM = "";
}

void MySoundManager::stopFadeBGM(int fadeMs) {
  if (refused()) return;
  // Clearing the name at the start of the fade would hide the fading sound from startBGM(), which
  // would then play the new music over it.
  MySound* current = findBGM(currentBGM);
  if (!current) return;
  // The name stays current while the music fades, and goes with its stop, however it comes.
  current->_stop_fade(fadeMs, [this] { currentBGM = ""; });
}

// Works whether or not chudanFlg is already set, whereas rePlayBGM() needs the flag to be cleared
// first.
void MySoundManager::chudanBGM() {
  for (auto& [name, s] : mySoundBGMArr) {
    // A repeated call must leave suspended sounds alone; without this skip they would go through
    // the play test again and could be stopped for good.
    if (s->isChudan()) continue;
    if (s->isPlay()) {
      s->_chudan();
    } else {
      s->_stop();
    }
  }
}

void MySoundManager::rePlayBGM() {
  if (refused()) return;
  if (MySound* current = findBGM(currentBGM)) current->_rePlay();
}

// ---- effects ----

void MySoundManager::chudanSEAll() {
  for (auto& [name, s] : mySoundSEArr) {
    if (s->isChudan()) continue;
    if (s->isPlay()) {
      s->_chudan();
    } else {
      s->_stop();
    }
    // Both branches give up the cache slot. Erasing here is fine during the loop, since the cache
    // is a separate map from the registry being walked.
    cacheSEArray.erase(name);
  }
}

// Being outside the cache, resumed effects neither count towards _cacheSEMax nor get evicted until
// playSE() starts them again.
void MySoundManager::rePlaySEAll() {
  if (refused()) return;
  // Resumed effects stay outside the SE cache.
  for (auto& [name, s] : mySoundSEArr) s->_rePlay();
}

void MySoundManager::playSE(const std::string& name) {
  if (refused()) return;
  MySound* s = findSE(name);
  if (!s) return;
  s->_play();
  // An effect that is already cached takes no new slot, so starting it again evicts nothing.
  if (cacheSEArray.count(name)) return;
  // Room is made before the new effect goes in, so it can't be picked itself. With a limit of 5
  // and five cached, one is stopped and the count returns to 5.
  if (static_cast<int>(cacheSEArray.size()) >= _cacheSEMax) evictOldestSE();
  cacheSEArray.emplace(name, s);
}

void MySoundManager::evictOldestSE() {
  // The least recently started goes; of effects started in the same millisecond (common on the
  // virtual clock, or several in one frame) the one registered first.
  auto oldest = cacheSEArray.end();
  // The cache is ordered by name, so without the tie-break equal times would be settled
  // alphabetically. Start times 100, 80 and 80 with registration numbers 0, 2 and 1 evict the
  // third effect.
  for (auto it = cacheSEArray.begin(); it != cacheSEArray.end(); ++it) {
    if (oldest == cacheSEArray.end()) {
      oldest = it;
      continue;
    }
    const double t = it->second->lastPlayTime(), best = oldest->second->lastPlayTime();
    // The [] lookups insert nothing, because addSE() has numbered each name that can reach the
    // cache.
    if (t < best || (t == best && seOrder[it->first] < seOrder[oldest->first])) oldest = it;
  }
  // Reached with an empty cache when the limit is 0 or less.
  if (oldest == cacheSEArray.end()) return;
  // Stopped first, as the erase invalidates the iterator.
  oldest->second->_stop();
  cacheSEArray.erase(oldest);
}

void MySoundManager::stopSE(const std::string& name) {
  if (refused()) return;
  MySound* s = findSE(name);
  if (!s) return;
  s->_stop();
  cacheSEArray.erase(name);
}

void MySoundManager::stopSEAll() {
  if (refused()) return;
  for (auto& [name, s] : mySoundSEArr) s->_stop();
  cacheSEArray.clear();
}

// ---- the sound switch and the mute ----

void MySoundManager::switchOff(Registry& registry) {
  for (auto& [name, s] : registry) {
    s->volumeDisable();
    // The disable above reaches each sound, but only one that is playing and has a channel has a
    // volume to change right now.
    if (s->isPlay() && s->soundChannel()) {
      s->setSoundTran(0);
      s->soundChannel()->setVolume(s->soundTran());
    }
  }
}

void MySoundManager::switchOn(Registry& registry) {
  for (auto& [name, s] : registry) {
    s->volumeEnable();
    if (s->isPlay() && s->soundChannel()) {
      // An envelope's own volume at its slot, without the master volume, until its next step.
      s->setSoundTran(s->isName() ? s->getCurrentVolumeArr() : s->currentVol());
      s->soundChannel()->setVolume(s->soundTran());
    }
  }
}

void MySoundManager::volOffBGM() {
  if (!refused()) switchOff(mySoundBGMArr);
}
void MySoundManager::volOffSE() {
  if (!refused()) switchOff(mySoundSEArr);
}
void MySoundManager::volOnBGM() {
  if (!refused()) switchOn(mySoundBGMArr);
}
void MySoundManager::volOnSE() {
  if (!refused()) switchOn(mySoundSEArr);
}

// The conditional selects which flag to assign, so the two causes are remembered apart: after
// mute(), mute(true) and unMute(true), _isMuted is still true.
void MySoundManager::mute(bool fromSystem) {
  (fromSystem ? _isMutedFromSystem : _isMuted) = true;
  for (auto& [name, s] : mySoundBGMArr) s->mute(true);
  for (auto& [name, s] : mySoundSEArr) s->mute(true);
}

void MySoundManager::unMute(bool fromSystem) {
  // Every sound is unmuted even while the other mute is still in force; isMuted still says so.
  (fromSystem ? _isMutedFromSystem : _isMuted) = false;
  for (auto& [name, s] : mySoundBGMArr) s->mute(false);
  for (auto& [name, s] : mySoundSEArr) s->mute(false);
}

// ---- master volumes ----

void MySoundManager::storeVolume(const char* key, double& field, double v, Registry& registry) {
  // Cuts to two decimals, so 0.756 is stored as 0.75.
  v = std::trunc(v * 100) / 100;
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with the
  // negatives.
  if (!(v >= 0)) v = 0;
  if (v > 1) v = 1;
  field = v;
  if (main && main->so) main->so->data->set(key, v);
  // Each change restarts the countdown, so a slider being dragged leads to one flush after it
  // comes to rest.
  soDelayFlg = 1;
  soDelayCnt = 0;
  for (auto& [name, s] : registry) s->changeMasterVol(v);
}

void MySoundManager::bgmVol(double v) { storeVolume("bgmVol", _bgmVol, v, mySoundBGMArr); }

void MySoundManager::seVol(double v) { storeVolume("seVol", _seVol, v, mySoundSEArr); }

void MySoundManager::masterVol(double v) {
  bgmVol(v);
  seVol(v);
  changeMasterVol();
}

// A read that can write: volumes of 1 and 0.25 have the mean 0.625, which both setters cut to
// 0.62, and the flush countdown starts. The two are then equal, so the next read changes nothing.
double MySoundManager::masterVol() {
  if (_bgmVol != _seVol) {
    const double mean = (_bgmVol + _seVol) / 2;
    bgmVol(mean);
    seVol(mean);
  }
  return _bgmVol;
}

// Hands the volume in force to the sounds again without saving it or restarting the flush
// countdown, unlike bgmVol(v).
void MySoundManager::changeBgmVol() {
  for (auto& [name, s] : mySoundBGMArr) s->changeMasterVol(_bgmVol);
}

void MySoundManager::changeSeVol() {
  for (auto& [name, s] : mySoundSEArr) s->changeMasterVol(_seVol);
}

void MySoundManager::changeMasterVol() {
  changeBgmVol();
  changeSeVol();
}

void MySoundManager::changeDefaultBgmVol(const std::string& name, double v) {
  if (MySound* s = findBGM(name)) s->changeDefaultVol(v);
}

void MySoundManager::changeDefaultSeVol(const std::string& name, double v) {
  if (MySound* s = findSE(name)) s->changeDefaultVol(v);
}

// An answer of 0 may also come from a registered sound at zero volume; findBGM() tells the two
// apart.
double MySoundManager::getBgmDefaultVolPer(const std::string& name) const {
  MySound* s = findBGM(name);
  return s ? s->defVol() : 0;
}

double MySoundManager::getSeDefaultVolPer(const std::string& name) const {
  MySound* s = findSE(name);
  return s ? s->defVol() : 0;
}

double MySoundManager::getBgmCurrentVolPer(const std::string& name) const {
  MySound* s = findBGM(name);
  return s ? s->currentVol() : 0;
}

double MySoundManager::getSeCurrentVolPer(const std::string& name) const {
  MySound* s = findSE(name);
  return s ? s->currentVol() : 0;
}

// ---- envelopes ----

void MySoundManager::startVolBGM(const std::string& name, double v) {
  if (MySound* s = findBGM(name)) s->_start_vol(v);
}
void MySoundManager::endVolBGM(const std::string& name, double v) {
  if (MySound* s = findBGM(name)) s->_end_vol(v);
}
void MySoundManager::insertVolBGM(const std::string& name, int timeMs, double v) {
  if (MySound* s = findBGM(name)) s->_insert_vol(timeMs, v);
}
void MySoundManager::startVolSE(const std::string& name, double v) {
  if (MySound* s = findSE(name)) s->_start_vol(v);
}
void MySoundManager::endVolSE(const std::string& name, double v) {
  if (MySound* s = findSE(name)) s->_end_vol(v);
}
void MySoundManager::insertVolSE(const std::string& name, int timeMs, double v) {
  if (MySound* s = findSE(name)) s->_insert_vol(timeMs, v);
}

void MySoundManager::setLoopFedeBGM(const std::string& name, int ms) {
  if (refused()) return;
  MySound* s = findBGM(name);
  if (!s) return;
  // The current volume already holds the master volume, which the envelope applies once more.
  const double c = s->currentVol();
  s->_start_vol(0);
  s->_insert_vol(ms, c);
  // soundLen() times 100 gives milliseconds: a length of 600 is 60000 ms, and with ms at 1000 the
  // fall starts at 59000. The points keep their order only while ms is at most half the length.
  s->_insert_vol(s->soundLen() * 100 - ms, c);
  s->_end_vol(0);
}

void MySoundManager::resetBGM(const std::string& name) {
  if (MySound* s = findBGM(name)) s->_reset_vol();
}

void MySoundManager::resetSE(const std::string& name) {
  if (MySound* s = findSE(name)) s->_reset_vol();
}

// ---- release ----

void MySoundManager::no_play_del_all() {
  if (refused()) return;
  for (auto& [name, s] : mySoundBGMArr) {
    if (!s->isPlay()) s->_stop();
  }
  for (auto& [name, s] : mySoundSEArr) {
    // An effect that has played to its end still holds its cache slot, as nothing here reacts to
    // the end; this frees it.
    if (!s->isPlay()) {
      s->_stop();
      cacheSEArray.erase(name);
    }
  }
}

void MySoundManager::clearBGM(const std::string& name) {
  MySound* s = findBGM(name);
  if (!s) return;
  // Done first so that the current name is cleared too. The registry entry survives the deletion,
  // so `s` stays valid and the name stays taken.
  if (name == currentBGM) stopBGM();
  s->soundDelete();
}

void MySoundManager::clearSE(const std::string& name) {
  MySound* s = findSE(name);
  if (!s) return;
  s->soundDelete();
  cacheSEArray.erase(name);
}

void MySoundManager::clearBGMAll() {
  for (auto& [name, s] : mySoundBGMArr) s->soundDelete();
}

void MySoundManager::clearSEAll() {
  for (auto& [name, s] : mySoundSEArr) s->soundDelete();
  // Left in place, the entries would fill slots with effects whose data has just been deleted.
  cacheSEArray.clear();
}

void MySoundManager::traceEnable() {
  _isTrace = true;
  for (auto& [name, s] : mySoundBGMArr) s->traceEnable();
  for (auto& [name, s] : mySoundSEArr) s->traceEnable();
}

void MySoundManager::traceDisable() {
  _isTrace = false;
  for (auto& [name, s] : mySoundBGMArr) s->traceDisable();
  for (auto& [name, s] : mySoundSEArr) s->traceDisable();
}
