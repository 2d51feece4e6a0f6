/*
 * Turns the command line into a LaunchOptions value and holds the copy the whole process shares.
 * parse starts from the defaults and walks the arguments once, checks counts with parseCount and
 * servers with validHost, and stops at the first mistake with a message in error. It touches no
 * shared state: the result shows up in current only once a caller hands it to setCurrent.
 */
#include "runtime/launch/LaunchOptions.h"

#include "runtime/platform/Directories.h"

#include <cstdlib>
#include <string_view>

namespace rt {

namespace {

// Takes digits only, with no sign or blank. The limit of 12 digits keeps v far below what 64 bits
// hold, so the multiplication cannot overflow. On failure out keeps its old value.
bool parseCount(std::string_view text, std::uint64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  out = v;
  return true;
}

// HOST or HOST:PORT with a port from 1 to 65535; brackets for an IPv6 host.
bool validHost(std::string_view text) {
  if (text.empty()) return false;
  std::string_view host = text, port;
  if (text.front() == '[') {
    auto close = text.find(']');
    // A close at 1 means empty brackets, which name no host.
    if (close == std::string_view::npos || close == 1) return false;
    host = text.substr(1, close - 1);
    std::string_view rest = text.substr(close + 1);
    // After the bracket comes either nothing or a colon and a port: "[::1]:8080" gives host ::1
    // and port 8080, while "[::1]x" and "[::1]:" are refused.
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.empty() || port.empty()) return false;
  }
  // Checks the characters only, not whether such a host exists. The colon is in the set for IPv6
  // hosts.
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == ':';
    if (!ok) return false;
  }
  if (!port.empty()) {
    std::uint64_t p = 0;
    // parseCount lets through up to 12 digits, so the port's range needs its own check.
    if (!parseCount(port, p) || p == 0 || p > 65535) return false;
  }
  return true;
}

}  // namespace

bool LaunchOptions::parse(int argc, const char* const* argv, LaunchOptions& out, std::string& error) {
  // Options left from an earlier parse are wiped. After a mistake out holds the defaults plus
  // whatever was read before it, so it should not be used then.
  out = LaunchOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    // Both "--frames 10" and "--frames=10".
    std::string name(arg);
    bool inlineValue = false;
    // Splits at the first equals sign, and only for names with two dashes: "--input=a=b.txt" gives
    // the value a=b.txt.
    if (auto eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = std::string(arg.substr(0, eq));
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // Fetches the option's value, either the part after the equals sign or the next argument. The
    // second case moves i forward, so a branch must call this exactly once. The next argument is
    // taken as it is, even with dashes: "--input --headless" names a script called --headless.
    auto needValue = [&]() -> bool {
      if (!inlineValue) {
        if (i + 1 >= argc) {
          error = name + " needs a value";
          return false;
        }
        value = argv[++i];
      }
      if (value.empty()) {
        error = name + " needs a value";
        return false;
      }
      return true;
    };
    if (name == "--help" || name == "-h") {
      // Parsing goes on after this, so a mistake further along still makes parse answer false.
      out.help = true;
    } else if (name == "--headless") {
      out.headless = true;
    } else if (name == "--frames") {
      if (!needValue()) return false;
      std::uint64_t n = 0;
      if (!parseCount(value, n) || n == 0) {
        error = "--frames wants a whole number of frames from 1, not '" + std::string(value) + "'";
        return false;
      }
      out.frames = n;
    } else if (name == "--screenshot") {
      if (!needValue()) return false;
      out.screenshot = value;
    } else if (name == "--screenshot-at") {
      if (!needValue()) return false;
      // The first colon splits, so the file name may hold more of them: "30:a:b.png" is frame 30
      // and file a:b.png. A colon at the very end leaves no file name and is refused.
      auto colon = value.find(':');
      std::uint64_t n = 0;
      if (colon == std::string_view::npos || !parseCount(value.substr(0, colon), n) || n == 0 ||
          colon + 1 == value.size()) {
        error = "--screenshot-at wants FRAME:FILE with a frame from 1, not '" + std::string(value) + "'";
        return false;
      }
      out.screenshotsAt.push_back({n, std::string(value.substr(colon + 1))});
    } else if (name == "--input") {
      if (!needValue()) return false;
      out.inputScript = value;
    } else if (name == "--record") {
      if (!needValue()) return false;
      out.recordFile = value;
    } else if (name == "--storage") {
      if (!needValue()) return false;
      out.storageDir = value;
    } else if (name == "--save-store") {
      if (!needValue()) return false;
      if (value != "file" && value != "sqlite") {
        error = "--save-store wants file or sqlite, not '" + std::string(value) + "'";
        return false;
      }
      out.saveStore = value;
    } else if (name == "--picture-budget") {
      if (!needValue()) return false;
      std::uint64_t mb = 0;
      // Up to 1 TB: a larger figure is surely a slip, and would overflow the byte count.
      if (!parseCount(value, mb) || mb > (std::uint64_t{1} << 20)) {
        error = "--picture-budget wants a whole number of megabytes, not '" + std::string(value) + "'";
        return false;
      }
      // Unlike --frames, 0 is let through here.
      out.pictureBudgetMb = mb;
    } else if (name == "--api-host" || name == "--push-host" || name == "--web-host") {
      if (!needValue()) return false;
      // One branch serves the three servers, so the message uses name to tell which option was
      // wrong.
      if (!validHost(value)) {
        error = name + " wants HOST or HOST:PORT, not '" + std::string(value) + "'";
        return false;
      }
      (name == "--api-host" ? out.apiHost : name == "--push-host" ? out.pushHost : out.webHost) = value;
    } else if (name == "--ca-file") {
      if (!needValue()) return false;
      out.caFile = value;
    } else {
      error = "unknown option '" + std::string(arg) + "' (try --help)";
      return false;
    }
  }
  // Checked after the loop because the two options may come in either order.
  if (!out.recordFile.empty() && out.headless) {
    error = "--record writes what a player does in the window; it cannot go with --headless";
    return false;
  }
  return true;
}

// The storage folder shown is worked out for the current user at the call. The other defaults are
// written into the text by hand, so a change to saveStore or pictureBudgetMb in the struct has to
// be repeated here.
std::string LaunchOptions::usage(const std::string& program) {
  return "Usage: " + program + " [options]\n"
         "  --headless              run without a window (virtual clock, no display needed)\n"
         "  --frames N              stop after N frames\n"
         "  --screenshot FILE       save the last frame as PNG\n"
         "  --screenshot-at N:FILE  save frame N as PNG (repeatable)\n"
         "  --input FILE            play a script of timed input (see README)\n"
         "  --record FILE           write what the player does in the window as such a script\n"
         "  --storage DIR           the app-storage folder (default: " + defaultStorageDir() + ")\n"
         "  --save-store file|sqlite  where the saves are kept (default: file; the two keep separate data)\n"
         "  --picture-budget MB     memory kept for decoded pictures (default: 160)\n"
         "  --api-host HOST[:PORT]  the API server\n"
         "  --push-host HOST[:PORT] the push-registration server\n"
         "  --web-host HOST[:PORT]  the game's web site (the privacy page)\n"
         "  --ca-file FILE          certificates to trust for the servers\n"
         "  --help                  show this and exit\n";
}

namespace {
// Built on first use, so it is ready even for code that runs during static initialization.
// setCurrent assigns into this same object, so a reference obtained earlier from current sees the
// new options.
LaunchOptions& currentOptions() {
  static LaunchOptions options;
  return options;
}
}  // namespace

const LaunchOptions& LaunchOptions::current() { return currentOptions(); }
void LaunchOptions::setCurrent(const LaunchOptions& options) { currentOptions() = options; }

std::string LaunchOptions::defaultStorageDir() { return Directories::defaultAppStorage().string(); }

}  // namespace rt
