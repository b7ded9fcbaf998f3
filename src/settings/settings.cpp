/*
 * Reads the user's settings file into a `settings` value and collects a warning for each line it
 * refuses. readsettings finds, checks and loads the file, then hands its text to parsesettings,
 * which passes each line to takeline; that looks the name up in a table and calls the reader
 * stored there. A bad line costs only itself, while a file that can't be read gives the defaults
 * and one warning.
 */
#include "settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "sys/xdgfolder.h"
#include "text/quoted.h"

namespace quintaro {

namespace {

constexpr std::string_view filename = "quintaro.conf";
constexpr int largesthistory = 1000000;
constexpr std::size_t maxsize = 1 << 20;  // a settings file is a few lines

// Dropping '\r' too lets files with CRLF line ends parse.
std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Each reader takes the value's text and gives no result for a bad one,
// with the reason in `why`.
bool onoff(std::string_view v, bool& out, std::string& why) {
  if (v == "on" || v == "off") {
    out = v == "on";
    return true;
  }
  why = "expected on or off";
  return false;
}

// The whole text must be digits in range: "12x" fails on the end check, "0" and "1000001" on the
// limits, and a number too big for int on `ec`. `out` changes only on success.
bool count(std::string_view v, int& out, std::string& why) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc{} || end != v.data() + v.size() || n < 1 || n > largesthistory) {
    why = "expected a whole number from 1 to " + std::to_string(largesthistory);
    return false;
  }
  out = n;
  return true;
}

bool themename(std::string_view v, std::optional<std::string>& out, std::string& why) {
  if (v == "classic" || v == "terminal") {
    out = std::string(v);
    return true;
  }
  why = "expected classic or terminal";
  return false;
}

// The known names; a new setting is a row here and a member of `settings`.
struct known {
  std::string_view name;
  bool (*read)(std::string_view value, settings& s, std::string& why);
};

// The array size must grow with the rows. A size larger than the rows would leave an entry with an
// empty name and a null reader.
constexpr std::array<known, 4> names = {{
    {"history",
     [](std::string_view v, settings& s, std::string& w) { return onoff(v, s.history, w); }},
    {"history-size",
     [](std::string_view v, settings& s, std::string& w) { return count(v, s.historysize, w); }},
    {"restore",
     [](std::string_view v, settings& s, std::string& w) { return onoff(v, s.restore, w); }},
    {"theme",
     [](std::string_view v, settings& s, std::string& w) { return themename(v, s.theme, w); }},
}};

// The reason a line is refused, or nothing for a line taken.
std::optional<std::string> takeline(std::string_view line, settings& s) {
  line = trimmed(line);
  // A '#' starts a comment only at the front of a line; in "history = on # x" the value is "on #
  // x" and is refused.
  if (line.empty() || line.front() == '#') return std::nullopt;
  // The first '=' splits the line, so a value may itself contain one.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return "expected NAME = VALUE";
  const std::string_view name = trimmed(line.substr(0, eq));
  const std::string_view value = trimmed(line.substr(eq + 1));
  for (const known& k : names) {
    if (k.name != name) continue;
    // Readers work on a copy, so a refused value leaves the settings as earlier lines set them.
    settings tried = s;
    std::string why;
    if (!k.read(value, tried, why))
      return why + " for " + std::string(name) + ", not " + quoted(value);
    s = tried;
    return std::nullopt;
  }
  return "unknown setting " + quoted(name);
}

}  // namespace

// Later lines overwrite earlier ones, so the last valid line for a name wins. Blank and comment
// lines count too, which keeps the numbers in warnings equal to the file's own.
settingsread parsesettings(std::string_view text) {
  settingsread out;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without '\n' takes all that remains, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto why = takeline(line, out.values))
      out.warnings.push_back(std::string(filename) + ":" + std::to_string(number) + ": " + *why);
  }
  return out;
}

settingsread readsettings(const char* xdgconfighome, const char* home) {
  const auto base = xdgfolder(xdgconfighome, home, ".config");
  if (!base) return {};
  const std::string path = (*base / "quintaro" / filename).string();
  const auto refused = [](const std::string& why) {
    settingsread out;
    out.warnings.push_back(std::string(filename) + ": " + why);
    return out;
  };
  // Non-blocking, so that a FIFO in its place cannot hold the start up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Having no settings file is normal and gives the defaults without a warning.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return refused(std::strerror(errno));
  }
  std::string text;
  struct stat st {};
  // Checked on the open descriptor, so the file examined is the one read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refused("not a regular file");
  }
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      return refused(std::strerror(error));
    }
    // The size is tested before appending, so the text exceeds the limit by one block at most. A
    // file of exactly 1048576 bytes is still taken; one byte more is refused after the loop.
    if (n == 0 || text.size() > maxsize) break;
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (text.size() > maxsize) return refused("larger than " + std::to_string(maxsize) + " bytes");
  return parsesettings(text);
}

}  // namespace quintaro
