/*
 * Passes text to the installed functions or, without them, to a kept string; setter and getter are
 * tested separately, so installing just one leaves the other direction on the kept string.
 */
#include "runtime/platform/Clipboard.h"

namespace rt {

namespace {

struct State {
  std::string kept;
  Clipboard::Setter setter;
  Clipboard::Getter getter;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void Clipboard::setText(const std::string& text) {
  auto& s = state();
  if (s.setter) {
    s.setter(text);
  } else {
    s.kept = text;
  }
}

std::string Clipboard::text() {
  auto& s = state();
  return s.getter ? s.getter() : s.kept;
}

void Clipboard::setBackend(Setter setter, Getter getter) {
  state().setter = std::move(setter);
  state().getter = std::move(getter);
}

}  // namespace rt
