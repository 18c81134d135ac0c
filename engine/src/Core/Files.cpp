#include "Engine/Core/Files.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace Engine {

namespace fs = std::filesystem;

namespace {

constexpr int MaxAsideCopies = 999;  // beyond this the player has bigger problems than one more copy

// Closes a descriptor when the scope ends.
struct FileDescriptor {
  int Fd = -1;
  explicit FileDescriptor(int fd) : Fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
  int Release() {
    const int fd = Fd;
    Fd = -1;
    return fd;
  }
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// A new file beside `file` that no one else can have made or linked: a fresh random name,
// created exclusively, refusing a link in its place.
int CreateTemporary(const fs::path& file, fs::path& temporary) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = file;
    temporary += fmt::format(".tmp-{:08x}", entropy());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes a finished rename survive a power cut; a folder that cannot be synced is no reason to fail.
void SyncFolder(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Fd >= 0) ::fsync(dir.Fd);
}

}  // namespace

bool ReadDocumentFile(const fs::path& file, std::string& text, std::string& why) {
  // Non-blocking, so opening a FIFO returns at once; it is then refused as not regular.
  FileDescriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.Fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(in.Fd, &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return false;
  }
  text.clear();
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.Fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

bool WriteFileAtomically(const fs::path& file, const std::string& text, std::string& why) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temporary;
  FileDescriptor out(CreateTemporary(file, temporary));
  if (out.Fd < 0) {
    why = fmt::format("cannot write '{}'", temporary.string());
    return false;
  }
  struct stat old {};
  if (::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(out.Fd, old.st_mode & 07777);
  const bool written = WriteAll(out.Fd, text) && ::fsync(out.Fd) == 0;
  if (::close(out.Release()) != 0 || !written) {
    ::unlink(temporary.c_str());
    why = fmt::format("cannot write '{}'", temporary.string());
    return false;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    why = fmt::format("cannot replace '{}': {}", file.string(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(file);
  return true;
}

bool SetFileAside(const fs::path& file, fs::path& aside, std::string& why) {
  aside.clear();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return true;
  for (int n = 1; n <= MaxAsideCopies; ++n) {
    fs::path candidate = file;
    candidate += n == 1 ? std::string(".corrupt") : fmt::format(".corrupt.{}", n);
    // A dangling link counts as taken too: nothing already there is replaced.
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    fs::rename(file, candidate, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    aside = std::move(candidate);
    return true;
  }
  why = fmt::format("{} earlier copies are in the way", MaxAsideCopies);
  return false;
}

}  // namespace Engine
