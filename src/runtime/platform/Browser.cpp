/*
 * Checks an address against the permitted schemes, then either records it or hands it to xdg-open
 * in a child process. Mode, schemes, recorded addresses and running children sit in one
 * process-wide state. openUrl() starts the reaper after each spawn, and the reaper stops itself
 * once no child is left.
 */
#include "runtime/platform/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "runtime/core/Trace.h"
#include "runtime/platform/PollerRegistration.h"

extern char** environ;

namespace rt {

namespace {

struct State {
  Browser::Mode mode = Browser::Mode::Record;
  std::vector<std::string> appSchemes;
  std::vector<std::string> recorded;
  std::vector<pid_t> children;  // openers not yet reaped
  PollerRegistration reaper;
};

State& state() {
  static State s;
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Collects finished openers so that they don't stay behind as zombies. With WNOHANG, waitpid
// answers 0 while the child still runs; its pid (finished) or -1 (nothing to wait for) both drop
// the entry.
void reap() {
  auto& kids = state().children;
  std::erase_if(kids, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
  if (kids.empty()) state().reaper.stop();
}

}  // namespace

void Browser::setMode(Mode mode) { state().mode = mode; }
Browser::Mode Browser::mode() { return state().mode; }

void Browser::setAppSchemes(std::vector<std::string> schemes) {
  // allowed() compares a lower-cased scheme with this list, so an entry left in capitals would
  // never match.
  for (auto& s : schemes) s = lower(s);
  state().appSchemes = std::move(schemes);
}

bool Browser::allowed(std::string_view url) {
  // No blanks or control characters anywhere: the opener must see one plain address.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  for (unsigned char c : scheme) {
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  const std::string s = lower(scheme);
  if (s == "http" || s == "https") {
    // A web address needs a host.
    return url.size() > colon + 3 && url.substr(colon + 1, 2) == "//" && url[colon + 3] != '/';
  }
  const auto& apps = state().appSchemes;
  return std::find(apps.begin(), apps.end(), s) != apps.end();
}

bool Browser::openUrl(std::string_view url) {
  if (!allowed(url)) {
    trace("[runtime] <WARNING> browser @ refused to open an address of an unknown kind");
    return false;
  }
  auto& st = state();
  if (st.mode == Mode::Record) {
    st.recorded.emplace_back(url);
    // So that a headless run's trace shows a link opening; the query may carry the player's values.
    trace("[runtime] browser @ recorded " + std::string(url.substr(0, url.find_first_of("?#"))));
    return true;
  }
  std::string arg0 = "xdg-open";
  std::string arg1(url);
  // posix_spawnp takes mutable char pointers ending in a null, hence the local string copies,
  // which must live until the call returns.
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno. Success only means that the child was
  // started; what xdg-open then makes of the address is not reported.
  const int err = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (err != 0) {
    trace(std::string("[runtime] <ERROR> browser @ cannot start xdg-open: ") + std::strerror(err));
    return false;
  }
  st.children.push_back(pid);
  st.reaper.start(reap);
  return true;
}

const std::vector<std::string>& Browser::recorded() { return state().recorded; }
void Browser::clearRecorded() { state().recorded.clear(); }

}  // namespace rt
