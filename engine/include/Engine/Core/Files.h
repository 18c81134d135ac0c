#pragma once
// Reading and writing the program's own files: documents read whole from regular files only,
// writes that readers see as the old text or the new one, and unusable files kept aside.

#include <filesystem>
#include <string>

namespace Engine {

/// Reads the whole of `file` (links followed) into `text`. Only a regular file is read: a folder,
/// FIFO, socket or device is refused without waiting on it. False with `why` set to a short
/// reason ("not a regular file", or the system's reason such as "No such file or directory").
bool ReadDocumentFile(const std::filesystem::path& file, std::string& text, std::string& why);

/// Writes `text` to a new temporary file beside `file` (a unique name, created exclusively and
/// never through a link), flushes it to disk, then renames it over `file`, creating the folder
/// when needed. A link at `file` is replaced, never followed; an existing file's permissions are
/// kept. False with `why` set ("cannot write '<temporary>'" or "cannot replace '<file>': <reason>");
/// the temporary is removed and `file` is left as it was.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& why);

/// Moves `file`, which the program could not use, to the first free name of "<file>.corrupt",
/// "<file>.corrupt.2", "<file>.corrupt.3" ... beside it, so no earlier copy is replaced. True
/// with `aside` set to the new name; true with `aside` empty when there is no file; false with
/// `why` set when it cannot be moved.
bool SetFileAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& why);

}  // namespace Engine
