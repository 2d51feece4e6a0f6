// The server answers that the request owners must survive, each with whether it is a 2xx answer
// (the only kind that counts as delivered or recorded). The answer over the loader's cap needs
// rt::HttpSettings::maxAnswerBytes set below 64 KiB; the held one answers only when released.
#pragma once

#include <string>
#include <vector>

#include "runtime/testing/TestHttpsServer.h"

namespace badanswers {

struct Row {
  std::string what;
  rt::testkit::ScriptedAnswer answer;
  bool is2xx;
};

inline std::vector<Row> rows() {
  using rt::testkit::ScriptedAnswer;
  ScriptedAnswer cutOff{.body = std::string(400, 'y')};
  cutOff.cutOff = true;
  ScriptedAnswer dropped;
  dropped.closeWithoutAnswer = true;
  ScriptedAnswer large;
  large.streamedBytes = 64 * 1024;
  return {
      {"500 with an HTML page", ScriptedAnswer::html(500, "Internal Server Error"), false},
      {"404", {.status = 404, .body = "not here"}, false},
      {"200 with an HTML page", ScriptedAnswer::html(200, "Parked"), true},
      {"200 empty", {.status = 200, .body = ""}, true},
      {"204", {.status = 204, .body = ""}, true},
      {"over the loader's cap", large, false},
      {"held past the time-out", {.body = "LATE", .hold = true}, false},
      {"dropped connection", dropped, false},
      {"body cut off", cutOff, false},
  };
}

}  // namespace badanswers
