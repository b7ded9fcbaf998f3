#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "formdb/formdb.h"

namespace quintaro {

// A form file is a few kilobytes; anything past this is not a form file, and
// the cap keeps a stray device or a runaway file from exhausting memory.
inline constexpr std::size_t maxformfilesize = std::size_t{4} << 20;

// How deep `screen` records may nest inside one line.
inline constexpr int maxscreennesting = 64;

// Reads one line of a form file: the line without its line feed and with its
// carriage returns already dropped. Gives the record, or one short phrase
// saying what is wrong (e.g. "expected ',' after the row").
std::variant<rec::record, std::string> parseformline(std::string_view line);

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
