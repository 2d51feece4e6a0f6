// Opens an address in the system browser, or in the app that handles its scheme. Only http and
// https are opened, plus the app-link schemes the game names with setAppSchemes() (its own links
// and the share apps); anything else is refused. The opener is started without a shell
// (posix_spawn of xdg-open, the address as its one argument) and never waited for.
//
// Headless runs and tests record the addresses instead (the default), each with a trace line of its
// scheme, host and path (the query left out): the window backend turns the real opener on with
// setMode(Mode::System).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Browser {
 public:
  enum class Mode { Record, System };

  // Answers false, and opens nothing, for an address that is refused or whose opener could not be
  // started. The caller may ignore the answer, as the game's link functions do.
  static bool openUrl(std::string_view url);

  static void setMode(Mode mode);
  static Mode mode();
  // Schemes besides http and https that may be opened ("line", "qm-kumipa2", ...), lower case.
  static void setAppSchemes(std::vector<std::string> schemes);
  static bool allowed(std::string_view url);

  // The addresses recorded in Mode::Record, oldest first.
  static const std::vector<std::string>& recorded();
  static void clearRecorded();
};

}  // namespace rt
