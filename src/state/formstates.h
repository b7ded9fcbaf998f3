#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "state/keptform.h"

namespace quintaro {

// The folder of the kept forms: `statefolder`/forms, one file a form.
class formstates {
 public:
  // `statefolder` is $XDG_STATE_HOME/quintaro.
  explicit formstates(std::string statefolder);

  // What reading a form's file found: the kept form (none when none is kept)
  // or why it cannot be used, and then nothing is written over it either.
  struct found {
    std::optional<keptform> kept;
    std::string problem;
  };
  found read(const std::string& filename) const;

  // Writes the form's file whole (made 0600, its folders 0700), or says why not.
  bool write(const std::string& filename, const keptform& kept, std::string& why) const;

  // Marks the file as used now, so that pruning keeps it.
  void touch(const std::string& filename) const;

  // Removes the files of forms not used for `maxage`, and beyond the
  // `maxcount` most recently used, with what crashed writes left behind.
  void prune(std::chrono::seconds maxage, std::size_t maxcount) const;

  std::string pathof(const std::string& filename) const;

 private:
  std::string folder_;
};

}  // namespace quintaro
