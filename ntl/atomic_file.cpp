#include "ntl/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace nodra::ntl {

namespace {

[[noreturn]] void Fail(const std::string& fileName, int error) {
  throw std::runtime_error(fileName + ": " + std::generic_category().message(error));
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, std::string_view bytes) {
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

  const char* data = bytes.data();
  size_t left = bytes.size();
  int error = 0;
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), fileName.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    Fail(fileName, error);
  }
}

}  // namespace nodra::ntl
