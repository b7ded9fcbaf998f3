#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "state/historyrecord.h"

namespace quintaro {

// The history file, `statefolder`/history, with its lock file beside it
// (history.lock). Every change takes the lock first and opens the file
// after, so that a copy appending after another's trim appends to the new
// file.
class historyfile {
 public:
  // `statefolder` is $XDG_STATE_HOME/quintaro; at most `size` records are
  // kept.
  historyfile(std::string statefolder, std::size_t size);

  // Appends one record as one write (O_APPEND), the header first into a new
  // file; trims the file when it has grown well past its size. False with
  // the reason in `why`.
  bool append(const historyrecord& r, std::string& why) const;

  // Every record that reads, oldest first, the last `size` of them; a
  // file holding more is trimmed. A line that does not read is skipped. No
  // file is no record; false with the reason when it cannot be read.
  bool read(std::vector<historyrecord>& records, std::string& why) const;

  // Rewrites the file without the records `drop` picks; false with the
  // reason. The count dropped in `dropped`.
  bool remove(const std::function<bool(const historyrecord&)>& drop, std::size_t& dropped,
              std::string& why) const;

  std::string path() const { return folder_ + "/history"; }

 private:
  std::string lockpath() const { return folder_ + "/history.lock"; }
  // Under the lock: every line that reads; the file's own lines in `lines`.
  bool readlocked(std::vector<historyrecord>& records, std::vector<std::string>& lines,
                  std::string& why) const;
  bool rewritelocked(const std::vector<std::string>& lines, std::string& why) const;

  std::string folder_;
  std::size_t size_;
};

}  // namespace quintaro
