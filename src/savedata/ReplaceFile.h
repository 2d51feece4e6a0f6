// Replaces a file of the app storage as one step: the new content goes into a temporary file
// beside it ("<name>.tmp"), is synced, and is renamed over the old file; then the folder is synced.
// A crash at any moment leaves either the old file or the new one, never a cut-short file. Used
// for the primary save copy and for object files, which the game rewrites whole.
#pragma once

#include <functional>

#include "runtime/platform/File.h"
#include "runtime/platform/FileStream.h"

// Writes through `stream` (opened and closed here). Raises rt::FileError: Write when the
// temporary file cannot be written or renamed (the old file is then untouched), Close when the
// data could not be made durable. The temporary file never outlives a failure.
void replaceFile(rt::FileStream& stream, const rt::File& target, const std::function<void(rt::FileStream&)>& write);

// The temporary file that replaceFile writes for `target`.
rt::File replacementFileOf(const rt::File& target);
