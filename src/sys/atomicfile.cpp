/*
 * Reads and replaces whole files, and makes the folders they go in. Failures come back as text
 * taken from errno, so each path reads errno before another call can change it. A replacement is
 * built beside its target under a temporary name, and every failure after that file is opened
 * removes it again.
 */
#include "sys/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/descriptor.h"
#include "sys/writeall.h"

namespace quintaro {

namespace {

std::string errortext(int error) {
  return std::strerror(error);
}

// "x" gives ".", "/x" gives "/" and "/a/b" gives "/a".
std::string folderof(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

fileread readfilenofollow(const std::string& path, std::size_t limit) {
  fileread out;
  // O_NONBLOCK keeps the open from waiting for a writer when a FIFO stands at the path; the
  // S_ISREG test then refuses it.
  descriptor d(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (d.fd < 0) {
    if (errno == ENOENT) return out;
    out.error = errno;
    out.why = errno == ELOOP ? "a symbolic link stands in its place" : errortext(errno);
    return out;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so kind and size belong to the very file that is
  // read.
  if (fstat(d.fd, &st) != 0) {
    out.error = errno;
    out.why = errortext(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.why = "not a regular file";
    return out;
  }
  if (static_cast<std::size_t>(st.st_size) > limit) {
    out.why = "too long";
    return out;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(d.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = errno;
      out.why = errortext(errno);
      return out;
    }
    // The file shrank since fstat: the text is cut to what came. Bytes added since then are not
    // read.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  out.text = std::move(text);
  return out;
}

bool writefileatomic(const std::string& path, std::string_view text, mode_t mode,
                     std::string& why) {
  // The process id keeps two processes that write the same path off each other's temporary file.
  const std::string temporary = path + ".new" + std::to_string(getpid());
  const auto fail = [&](int error) {
    unlink(temporary.c_str());
    why = errortext(error);
    return false;
  };
  {
    descriptor d(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
    if (d.fd < 0) {
      why = errortext(errno);
      return false;
    }
    if (writeall(d.fd, text) != written::all) return fail(errno);
    if (fsync(d.fd) != 0) return fail(errno);
    // Closed by hand to see its error; the -1 then keeps the destructor from closing the number a
    // second time.
    const int closed = close(d.fd);
    d.fd = -1;
    if (closed != 0) return fail(errno);
  }
  // The folder is not flushed: a crash of the system may then lose the
  // new name, and the old file, whole, stays. That saves a second wait for
  // the disk in the main loop, where a busy disk makes each one long.
  if (rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  return true;
}

bool makefolders(const std::string& path, mode_t mode, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    why = path + ": not a folder";
    return false;
  }
  const std::string above = folderof(path);
  // "/" and "." are their own folder above, so the recursion ends there at the latest.
  if (above != path && !makefolders(above, mode, why)) return false;
  // EEXIST passes: another process may have made the folder since the stat.
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
    why = path + ": " + errortext(errno);
    return false;
  }
  return true;
}

}  // namespace quintaro
