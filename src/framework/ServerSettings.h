// Where the game's requests go: the API server, the push-registration server, the game's web site
// (the privacy page, opened in the browser), and an extra CA certificate for TLS. They come from
// the command line (--api-host HOST[:PORT], --push-host HOST[:PORT], --web-host HOST[:PORT],
// --ca-file FILE) or else from the file "server.cfg" in the app-storage folder:
//
//   # lines of "name = value"; "#" starts a comment
//   api-host = 127.0.0.1:8443
//   push-host = 127.0.0.1:8443
//   web-host = 127.0.0.1:8080
//   ca-file = /path/to/ca.pem
//   attribution-key = 0123456789ABCDEF0123456789ABCDEF
//   ad-network-marker = ads.example
//
// With neither, no host is set and every request fails quietly: the game never sends anything to
// an address nobody chose. A value that is not a host name (or [IPv6] address) with an optional
// port is logged and ignored, so no setting can slip a path or a user into an address.
//
// The attribution service's key is a secret: it is read from the file only (a command line shows
// in process lists), must be 32 upper-case letters and digits, and is never written to the log,
// not even when it is refused.
//
// ad-network-marker (file only, empty by default) names the outside ad network whose pages the
// in-house web adverts keep inside their view: an address that holds it is followed there rather
// than opened in the browser. Empty, nothing matches.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rt {
struct LaunchOptions;
}

struct ServerSettings {
  std::string apiHost;
  std::string pushHost;
  std::string webHost;
  std::string caFile;
  std::string attributionKey;
  std::string adNetworkMarker;

  static constexpr std::string_view kFileName = "server.cfg";

  // The process's options over the file in the app-storage folder; the CA file, when one is given,
  // is handed to the HTTP layer.
  static ServerSettings load();
  static ServerSettings load(const rt::LaunchOptions& options, const std::filesystem::path& storageDir);

  // "name", "name:port", "1.2.3.4", "[::1]:8443" (port 1-65535).
  static bool validHost(std::string_view host);
  // 32 characters, each A-Z or 0-9.
  static bool validAttributionKey(std::string_view key);
};
