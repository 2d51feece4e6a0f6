/*
 * Builds the settings in layers. The file is read first, non-empty launch options then overwrite
 * its values, and the hosts and the key are checked after that merge. A refused option therefore
 * leaves its host empty; the file's value for it is already gone and does not come back. Problems
 * are logged and skipped, so loading carries on with whatever is left.
 */
#include "framework/ServerSettings.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include "framework/quillkit/Log.h"
#include "runtime/platform/Directories.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/launch/LaunchOptions.h"

namespace {

// The casts to unsigned char matter: isspace is undefined for negative values, which the bytes of
// UTF-8 text can be where char is signed.
std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool validPort(std::string_view p) {
  // Five digits at most keep v within 99999, so the sum below cannot overflow before the range
  // check.
  if (p.empty() || p.size() > 5) return false;
  int v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= 65535;
}

// Checks a dotted name label by label, with the DNS limits of 253 characters in all and 63 per
// label. "a..b" fails at the second dot because label is 0 there, "a-.b" fails because prev is
// '-', and a trailing dot fails the final test.
bool validName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  std::size_t label = 0;
  char prev = '.';
  for (char c : name) {
    if (c == '.') {
      if (label == 0 || prev == '-') return false;
      label = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      if (label == 0 && c == '-') return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    prev = c;
  }
  return label > 0 && prev != '-';
}

// Reads "server.cfg"; a missing file is no settings, a bad line is logged and skipped.
void readFile(const std::filesystem::path& file, ServerSettings& out) {
  // With the error code passed in, a path that cannot be examined counts as no file instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  std::ifstream in(file);
  if (!in) {
    Log::logWarning("ServerSettings", "load() @ 設定ファイルを読めません: " + file.string());
    return;
  }
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    // The cut is made at the first '#' anywhere in the line, so a value cannot contain one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (trimmed(line).empty()) continue;
    const auto eq = line.find('=');
    const std::string name = eq == std::string::npos ? trimmed(line) : trimmed(line.substr(0, eq));
    // The first '=' separates name and value; later ones stay in the value. When a name is
    // repeated, the last line wins.
    const std::string value = eq == std::string::npos ? "" : trimmed(line.substr(eq + 1));
    if (eq == std::string::npos || value.empty()) {
      Log::logWarning("ServerSettings", "load() @ " + file.filename().string() + " " + std::to_string(no) +
                                            " 行目は「名前 = 値」ではありません。");
    } else if (name == "api-host") {
      out.apiHost = value;
    } else if (name == "push-host") {
      out.pushHost = value;
    } else if (name == "web-host") {
      out.webHost = value;
    } else if (name == "ca-file") {
      out.caFile = value;
    } else if (name == "attribution-key") {
      out.attributionKey = value;
    } else if (name == "ad-network-marker") {
      out.adNetworkMarker = value;
    } else {
      Log::logWarning("ServerSettings", "load() @ 知らない設定です: " + name);
    }
  }
}

void dropIfInvalid(std::string& host, std::string_view what) {
  // An empty host means not set and passes without a log line.
  if (host.empty() || ServerSettings::validHost(host)) return;
  Log::logWarning("ServerSettings", "load() @ " + std::string(what) + " はホスト名ではないので使いません: " + host);
  host.clear();
}

}  // namespace

bool ServerSettings::validAttributionKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool ServerSettings::validHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    const auto close = host.find(']');
    // At least two characters must stand between the brackets: in "[::]" the closing one is at
    // index 3.
    if (close == std::string_view::npos || close < 3) return false;
    for (char c : host.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    const auto rest = host.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && validPort(rest.substr(1)));
  }
  // An address with colons needs its brackets: for "::1" the name before the first colon is empty
  // and is refused.
  const auto colon = host.find(':');
  if (colon == std::string_view::npos) return validName(host);
  return validName(host.substr(0, colon)) && validPort(host.substr(colon + 1));
}

ServerSettings ServerSettings::load() { return load(rt::LaunchOptions::current(), rt::Directories::appStorage()); }

ServerSettings ServerSettings::load(const rt::LaunchOptions& options, const std::filesystem::path& storageDir) {
  ServerSettings s;
  readFile(storageDir / kFileName, s);
  if (!options.apiHost.empty()) s.apiHost = options.apiHost;
  if (!options.pushHost.empty()) s.pushHost = options.pushHost;
  if (!options.webHost.empty()) s.webHost = options.webHost;
  if (!options.caFile.empty()) s.caFile = options.caFile;
  dropIfInvalid(s.apiHost, "api-host");
  dropIfInvalid(s.pushHost, "push-host");
  dropIfInvalid(s.webHost, "web-host");
  if (!s.attributionKey.empty() && !validAttributionKey(s.attributionKey)) {
    // The refused value is not repeated: it may be most of the real key.
    Log::logWarning("ServerSettings", "load() @ attribution-key は英大文字と数字の 32 文字ではないので使いません。");
    s.attributionKey.clear();
  }
  // Without a CA file the HTTP layer's setting is left as it was, not cleared.
  if (!s.caFile.empty()) rt::HttpSettings::get().extraCaFile = s.caFile;
  return s;
}
