#pragma once

#include <string>

#include "formdb/formdb.h"
#include "formdb/formfile.h"

namespace quintaro {

inline constexpr const char* formfilename = "QUINTARO.FMT";

// Loads the form file, checks that the form can run (a window size and at
// least one field) and compiles its formulas. False leaves a one-line
// reason in `failure`. `onrecord` hears each record with its line.
bool loadform(const std::string& filename, formdb& db, std::string& failure,
              const recordobserver& onrecord = {});

}  // namespace quintaro
