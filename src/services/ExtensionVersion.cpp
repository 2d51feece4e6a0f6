/*
 * Fetches the descriptor's version and turns a thrown std::exception into the text "ERROR".
 */
#include "services/ExtensionVersion.h"

#include <exception>

#include "runtime/platform/ExtensionContext.h"

std::string extensionVersion(std::string_view extensionId) {
  try {
    return rt::ExtensionContext::descriptorVersion(extensionId);
  } catch (const std::exception&) {
    return "ERROR";
  }
}
