#include "state/formkey.h"

#include <cstdint>

namespace quintaro {

namespace {

constexpr std::string_view suffix = ".state";
constexpr std::size_t hexdigits = 16;

// FNV-1a, 64 bits: a short, stable name, not a secret.
class fnv {
 public:
  void add(std::string_view text) noexcept {
    for (const char c : text) addbyte(c);
  }
  void addnumber(long number) noexcept {
    // Its eight bytes, little end first: no two numbers run together.
    for (int i = 0; i < 8; ++i, number >>= 8) addbyte(static_cast<char>(number & 0xff));
  }
  void addbyte(char c) noexcept {
    hash_ ^= static_cast<unsigned char>(c);
    hash_ *= 0x100000001b3ULL;
  }
  std::string hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(hexdigits, '0');
    std::uint64_t h = hash_;
    for (std::size_t i = hexdigits; i-- > 0; h >>= 4) out[i] = digits[h & 15];
    return out;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

bool ishex(std::string_view text) noexcept {
  for (const char c : text)
    if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) return false;
  return true;
}

}  // namespace

std::string fielddigest(const formdb& db) {
  fnv h;
  for (const rec::field& f : db.fields()) {
    // The name's length first, so that no two lists of names run together.
    h.addnumber(static_cast<long>(f.name.size()));
    h.add(f.name);
    h.addnumber(static_cast<long>(f.type));
    h.addnumber(f.row);
    h.addnumber(f.col);
    h.addnumber(f.length);
  }
  return h.hex();
}

std::string statefilename(std::string_view realpath, std::string_view digest) {
  fnv h;
  h.add(realpath);
  return h.hex() + '-' + std::string(digest) + std::string(suffix);
}

bool isstatefilename(std::string_view name) noexcept {
  if (name.size() != 2 * hexdigits + 1 + suffix.size() || !name.ends_with(suffix)) return false;
  return name[hexdigits] == '-' && ishex(name.substr(0, hexdigits)) &&
         ishex(name.substr(hexdigits + 1, hexdigits));
}

}  // namespace quintaro
