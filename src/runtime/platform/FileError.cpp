/*
 * Maps each FileErrorKind to a fixed phrase in static storage, so the caller never frees it; a
 * value outside the enum gives "?".
 */
#include "runtime/platform/FileError.h"

namespace rt {

const char* FileError::kindName(FileErrorKind kind) {
  switch (kind) {
    case FileErrorKind::EndOfFile: return "end of file";
    case FileErrorKind::Io: return "I/O error";
    case FileErrorKind::Other: return "read error";
    case FileErrorKind::Write: return "write error";
    case FileErrorKind::Close: return "close error";
  }
  return "?";
}

}  // namespace rt
