// Settings of the HTTP layer, read when a transfer starts. Peer verification of TLS is always on
// and cannot be switched off; `extraCaFile` adds one more trusted certificate file (PEM) to the
// system's, which is how the tests trust their throw-away loopback server.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

struct HttpSettings {
  std::string extraCaFile;
  // How long a connection may take to be made; the owners run their own time-outs on top.
  std::int64_t connectTimeoutMs = 30000;
  // Answers longer than this are cut off with an I/O error: no server of ours sends so much.
  std::uint64_t maxAnswerBytes = 32u * 1024 * 1024;

  static HttpSettings& get();
};

}  // namespace rt
