// Durable file writes of the app storage, in one place for every store.
//
// replaceFile replaces a file as one step: the new content goes into a temporary file beside it
// ("<name>.tmp"), is synced, and is renamed over the old file; then the folder is synced, since
// the rename is only durable once the folder's entry list is on the disk too. A crash at any
// moment leaves either the old file or the new one, never a cut-short file. Used for the save
// store's primary copy, object files and key-value objects, which are rewritten whole.
//
// The rule for syncs, also used by FileStream::close: a file system that cannot sync (EINVAL) or
// is mounted read-only (EROFS, where nothing was written either) counts as synced.
#pragma once

#include <functional>

#include "runtime/platform/File.h"
#include "runtime/platform/FileStream.h"

namespace rt {

// Writes through `stream` (opened and closed here). Raises FileError: Write when the temporary
// file cannot be written or renamed (the old file is then untouched), Close when the data could
// not be made durable. The temporary file never outlives a failure.
void replaceFile(FileStream& stream, const File& target, const std::function<void(FileStream&)>& write);

// Tests: runs after every replace that has become durable, with its target. A hook may raise
// FileError (Close: a disk whose sync failed after the rename) or end the process there (a kill
// at exactly that moment). An empty function removes it.
void setReplaceHook(std::function<void(const File&)> hook);

// The temporary file that replaceFile writes for `target`.
File replacementFileOf(const File& target);

// Runs `step` on `stream` opened on `file`, then closes it. When the step fails, its own error is
// the one raised: a second error from closing is dropped.
void withOpenStream(FileStream& stream, const File& file, FileMode mode, const std::function<void(FileStream&)>& step);

// fsync(fd) under the rule above: 0, or the errno of a real failure.
int syncDescriptor(int fd);

}  // namespace rt
