#include "formdb/formread.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "text/utf8text.h"
#include "text/utf8tocp437.h"

namespace quintaro {

namespace {

// Closes the file on every way out.
struct fileclose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

}  // namespace

std::optional<formtext> readformfile(const std::string& filename, std::string& failure) {
  errno = 0;
  const std::unique_ptr<std::FILE, fileclose> file(std::fopen(filename.c_str(), "rb"));
  if (!file) {
    failure = filename + ": " + std::strerror(errno != 0 ? errno : ENOENT);
    return std::nullopt;
  }

  formtext text;
  // Sized once where the size is known: grown by doubling, a form with one
  // huge line would need half as much again while it loads.
  if (struct stat st{}; fstat(fileno(file.get()), &st) == 0 && S_ISREG(st.st_mode))
    text.bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), maxformfilesize + 1));
  std::array<char, 65536> chunk;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (got == 0) {
      if (std::ferror(file.get())) {
        failure = filename + ": " + std::strerror(errno != 0 ? errno : EIO);
        return std::nullopt;
      }
      break;
    }
    const std::size_t room = maxformfilesize - text.bytes.size();
    text.bytes.append(chunk.data(), std::min(got, room));
    if (got > room) {
      text.toolarge = true;
      break;
    }
  }
  // Past the cap the line being read is the bad one, so only whole lines
  // count; everything before it is recorded.
  std::string_view lines = text.bytes;
  if (text.toolarge) lines = lines.substr(0, lines.rfind('\n') + 1);

  // Valid UTF-8 with a character beyond ASCII is UTF-8; anything else is
  // code page 437, as it always was. A byte order mark is no record.
  text.utf8 = ismultibyteutf8(lines);
  if (constexpr std::string_view bom = "\xEF\xBB\xBF"; text.utf8 && lines.starts_with(bom))
    lines.remove_prefix(bom.size());
  text.start = static_cast<std::size_t>(lines.data() - text.bytes.data());
  text.size = lines.size();
  return text;
}

std::variant<std::string, char32_t> cp437line(std::string_view raw, bool utf8) {
  // Most lines have no carriage return: no copy to take it out of.
  if (raw.find('\r') == std::string_view::npos) {
    if (!utf8) return std::string(raw);
    return utf8tocp437(raw);
  }
  std::string line(raw);
  std::erase(line, '\r');
  if (!utf8) return line;
  return utf8tocp437(line);
}

}  // namespace quintaro
