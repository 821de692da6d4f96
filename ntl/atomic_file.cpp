#include "ntl/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace nodra::ntl {

namespace {

[[noreturn]] void Fail(const std::string& fileName, int error) {
  throw std::runtime_error(fileName + ": " + std::generic_category().message(error));
}

// Writes every piece, in batches the kernel takes at once; errno on failure.
int WritePieces(int fd, std::span<const std::string_view> pieces) {
  constexpr size_t kBatch = 1024;  // IOV_MAX on Linux
  std::vector<iovec> batch;
  size_t next = 0;
  while (next < pieces.size() || !batch.empty()) {
    while (batch.size() < kBatch && next < pieces.size()) {
      const std::string_view piece = pieces[next++];
      if (!piece.empty()) batch.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    if (batch.empty()) break;
    ssize_t written = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Drop what went out; a piece written in part stays with its rest.
    size_t done = 0;
    auto left = static_cast<size_t>(written);
    while (done < batch.size() && left >= batch[done].iov_len) left -= batch[done++].iov_len;
    if (done < batch.size()) {
      batch[done].iov_base = static_cast<char*>(batch[done].iov_base) + left;
      batch[done].iov_len -= left;
    }
    batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(done));
  }
  return 0;
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, std::string_view bytes) {
  WriteFileAtomically(fileName, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomically(const std::string& fileName, std::span<const std::string_view> pieces) {
  // O_EXCL with a per-process name makes concurrent writers pick distinct
  // temporaries; mode 0666 lets the umask decide, as for any new file.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = fileName + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) Fail(fileName, errno);
  }
  if (fd < 0) Fail(fileName, EEXIST);

  // An existing file keeps its permissions.
  struct stat existing {};
  if (::stat(fileName.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

  int error = WritePieces(fd, pieces);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), fileName.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    Fail(fileName, error);
  }
}

}  // namespace nodra::ntl
