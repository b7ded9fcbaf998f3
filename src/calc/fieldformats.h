#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "calc/formulas.h"
#include "formdb/formdb.h"
#include "numbers/numberformat.h"

namespace quintaro {

// The format records of a form, read once at load: which result fields show
// their number through a number-format code.
class fieldformats {
 public:
  const numberformat* of(std::string_view field) const {
    const auto it = codes_.find(field);
    return it == codes_.end() ? nullptr : &it->second;
  }

 private:
  friend std::optional<formulafailure> compileformats(formdb& db);
  struct namehash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::unordered_map<std::string, numberformat, namehash, std::equal_to<>> codes_;
};

// Reads the form's format records into the database; a form without any
// gets none. Or the first, in file order, that cannot be: a code without a
// digit place, a format for a name without a field, for a field that is no
// result (an input field, the memory, the clock) or for a field that has
// one already.
std::optional<formulafailure> compileformats(formdb& db);

}  // namespace quintaro
