#pragma once

#include <string>
#include <vector>

namespace quintaro {

// What --check warns of in a form that runs: layouts that cannot work as
// meant. Each "NAME:LINE: warning: reason", in line order: a field without
// cells, two fields sharing cells, a fixed text over a result's cells, a
// value its field's type refuses (the form starts stuck in that field), a
// value for no field, a value longer than its field, a notab for no field.
std::vector<std::string> formwarnings(const std::string& filename);

}  // namespace quintaro
