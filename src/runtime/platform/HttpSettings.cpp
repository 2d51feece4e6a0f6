/*
 * Holds the one process-wide settings object, created on first use.
 */
#include "runtime/platform/HttpSettings.h"

namespace rt {

HttpSettings& HttpSettings::get() {
  static HttpSettings settings;
  return settings;
}

}  // namespace rt
