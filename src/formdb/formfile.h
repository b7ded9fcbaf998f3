#pragma once

#include <functional>
#include <string>

#include "formdb/formdb.h"

namespace quintaro {

// Told of every record as it is recorded, with its line number (from 1).
using recordobserver = std::function<void(const rec::record&, long line)>;

// Records every line of the file in `db`, in file order. True when the whole
// file loaded. False leaves one line in `failure` ("NAME:7: what was wrong",
// "NAME: <system reason>" or "NAME: the file is empty"); the records of the
// lines before the bad one stay recorded.
// A file that is valid UTF-8 with at least one character beyond ASCII is read
// as UTF-8 and each line converted to code page 437 (a character without a
// code page 437 form fails its line); any other file is code page 437.
bool formfileloader(const std::string& filename, formdb& db, std::string& failure,
                    const recordobserver& onrecord = {});

}  // namespace quintaro
