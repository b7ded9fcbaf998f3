#pragma once

#include <string>
#include <string_view>

#include "formdb/formdb.h"

namespace quintaro {

// A digest of the form's field records (names, types, places), 16 hex
// digits: an edited form has another, so it never takes values kept for the
// form it was.
std::string fielddigest(const formdb& db);

// The name of a form's state file in the state folder: the form's real path
// and its field digest, both as digests, so that two forms never share one.
std::string statefilename(std::string_view realpath, std::string_view digest);

// Whether a name in the state folder is one that statefilename makes.
bool isstatefilename(std::string_view name) noexcept;

}  // namespace quintaro
