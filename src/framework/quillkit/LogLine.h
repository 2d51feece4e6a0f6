// One line of an instance's log: to the game log under the instance's tag and, when the instance
// has a second sink, to that sink too. BaseClass and BaseClipClass keep the same logging contract
// on a plain object and on a clip, and both write through here.
#pragma once

#include <string_view>

#include "framework/quillkit/IFLogger.h"

enum class LogLevel { Info, Warning, Error };

// Never throws, whatever the logger does. The logger may be null.
void logLine(LogLevel level, std::string_view tag, std::string_view text, IFLogger* logger);
