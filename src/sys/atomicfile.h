#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

// A file's whole text, or why it could not be had: errno's number (0 for
// a file of the wrong kind or too long, with `why` saying so).
struct fileread {
  std::optional<std::string> text;  // none: no such file, or not read
  int error = 0;
  std::string why;  // empty when read, or when there is no such file
};

// Reads a regular file of at most `limit` bytes without following a
// symbolic link in its place (O_NOFOLLOW). A missing file is no text and
// no reason.
fileread readfilenofollow(const std::string& path, std::size_t limit);

// Replaces `path` whole, or leaves it as it was: the text goes to a new file
// in the same folder (mode `mode`), is flushed to the disk (fsync) and
// renamed over `path`. False with errno's text in `why`. A crash at any moment leaves either the
// old file or the new one.
bool writefileatomic(const std::string& path, std::string_view text, mode_t mode, std::string& why);

// Makes a folder and any missing folders above it, each new one with
// `mode`. False with the reason in `why`, also when a non-folder stands in
// the way.
bool makefolders(const std::string& path, mode_t mode, std::string& why);

}  // namespace quintaro
