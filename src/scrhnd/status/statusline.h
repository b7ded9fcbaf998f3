#pragma once

#include <string_view>

#include "console/console.h"
#include "formdb/formdb.h"

// The status line above the form; every operation does nothing while the
// form database holds notopline.
namespace quintaro {

inline constexpr int statuswindownumber = 85;

void drawstatus(const formdb& db, console& con);
void updatestatus(const formdb& db, console& con);
void showinsmode(const formdb& db, console& con);
void writestatus(const formdb& db, console& con, int col, int length, std::string_view text);
void showfieldinfo(const formdb& db, console& con, int row, int col);
// "integer", "real" or "string"; `typename` is a keyword.
std::string_view typename_(fieldtype type) noexcept;
std::string_view insmodeword(const formdb& db) noexcept;

}  // namespace quintaro
