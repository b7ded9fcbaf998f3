/*
 * Keeps a log of records, one line each under a header, guarded by a separate lock file. append
 * adds to the end in place, while read and remove load the whole file through readlocked and may
 * replace it through rewritelocked. Both helpers count on the caller holding the lock. Lines that
 * do not parse are skipped on loading, and so are gone after a rewrite.
 */
#include "state/historyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/atomicfile.h"
#include "sys/descriptor.h"
#include "sys/filelock.h"

namespace quintaro {

namespace {

// Records are some hundred bytes: past this many bytes a record, on
// average, the file is read and cut back to its size.
constexpr std::size_t trimbytes = 512;
constexpr std::size_t maxhistorysize = std::size_t{1} << 30;

}  // namespace

historyfile::historyfile(std::string statefolder, std::size_t size)
    : folder_(std::move(statefolder)), size_(size) {}

bool historyfile::append(const historyrecord& r, std::string& why) const {
  if (!makefolders(folder_, 0700, why)) return false;
  std::size_t filesize = 0;
  {
    filelock lock(lockpath(), why);
    if (!lock.held()) return false;
    descriptor d{
        open(path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (d.fd < 0) {
      why = errno == ELOOP ? "history: a symbolic link stands in its place"
                           : "history: " + std::string(std::strerror(errno));
      return false;
    }
    struct stat st {};
    if (fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      why = "history: not a regular file";
      return false;
    }
    std::string line;
    // The header goes out in the same write as the first record, also when the file exists but is
    // empty.
    if (st.st_size == 0) line = std::string(historyheader) + '\n';
    line += historyline(r) + '\n';
    // One write: a record is whole or not there.
    const ssize_t n = write(d.fd, line.data(), line.size());
    // Appending copies take the lock, so st_size is still where this write began, and cutting back
    // to it removes just its bytes.
    if (n != static_cast<ssize_t>(line.size())) {
      why = "history: " + std::string(n < 0 ? std::strerror(errno) : "written in part");
      // A part of a line would join the next record: cut it off again.
      if (n > 0 && ftruncate(d.fd, st.st_size) != 0) why += ", and a part is left";
      return false;
    }
    filesize = static_cast<std::size_t>(st.st_size) + line.size();
  }
  // With size_ 100 this happens past 51200 bytes. read takes the lock itself, so the block above
  // has ended first. Only its trim is wanted, and the record is already written whatever comes of
  // it.
  if (filesize > size_ * trimbytes) {
    std::vector<historyrecord> kept;
    std::string ignored;
    read(kept, ignored);
  }
  return true;
}

// Both lists grow together, so an index means the same record in each, and callers must cut them
// in step. The original lines are kept so that a rewrite copies them unchanged.
bool historyfile::readlocked(std::vector<historyrecord>& records, std::vector<std::string>& lines,
                             std::string& why) const {
  const fileread got = readfilenofollow(path(), maxhistorysize);
  if (!got.why.empty()) {
    why = "history: " + got.why;
    return false;
  }
  if (!got.text) return true;
  const std::string_view text = *got.text;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    // A last line without its line end is a record still being written.
    if (end == std::string_view::npos) break;
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (auto r = parsehistoryline(line)) {
      records.push_back(std::move(*r));
      lines.emplace_back(line);
    }
  }
  return true;
}

bool historyfile::rewritelocked(const std::vector<std::string>& lines, std::string& why) const {
  std::string text = std::string(historyheader) + '\n';
  for (const std::string& line : lines) text += line + '\n';
  if (!writefileatomic(path(), text, 0600, why)) {
    why = "history: " + why;
    return false;
  }
  return true;
}

bool historyfile::read(std::vector<historyrecord>& records, std::string& why) const {
  records.clear();
  struct stat st {};
  // Looked at before the lock, since the folder that holds the lock file may not exist until
  // append makes it. No file is a success with no records.
  if (lstat(path().c_str(), &st) != 0 && errno == ENOENT) return true;
  filelock lock(lockpath(), why);
  if (!lock.held()) return false;
  std::vector<std::string> lines;
  if (!readlocked(records, lines, why)) return false;
  if (records.size() <= size_) return true;
  // With 1003 records and size_ 1000 the cut is 3: the oldest three, at the front, leave both
  // lists.
  const auto cut = static_cast<std::ptrdiff_t>(records.size() - size_);
  records.erase(records.begin(), records.begin() + cut);
  lines.erase(lines.begin(), lines.begin() + cut);
  // The records are had either way; a trim that fails waits for the next read.
  std::string ignored;
  rewritelocked(lines, ignored);
  return true;
}

bool historyfile::remove(const std::function<bool(const historyrecord&)>& drop,
                         std::size_t& dropped, std::string& why) const {
  dropped = 0;
  struct stat st {};
  if (lstat(path().c_str(), &st) != 0 && errno == ENOENT) return true;
  filelock lock(lockpath(), why);
  if (!lock.held()) return false;
  std::vector<historyrecord> records;
  std::vector<std::string> lines;
  if (!readlocked(records, lines, why)) return false;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (drop(records[i]))
      ++dropped;
    else
      kept.push_back(std::move(lines[i]));
  }
  // The file is rewritten even when nothing was picked. If that fails, dropped still holds the
  // count picked, so it counts removed records only when true comes back.
  return rewritelocked(kept, why);
}

}  // namespace quintaro
