// The version a service writes in its start-up line: its extension's descriptor version, or
// "ERROR" when the descriptor cannot be read. The line is only for the log, so a missing or
// broken descriptor must not stop the service.
#pragma once

#include <string>
#include <string_view>

std::string extensionVersion(std::string_view extensionId);
