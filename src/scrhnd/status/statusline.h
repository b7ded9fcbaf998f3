#pragma once

#include <string_view>

#include "scrhnd/engine.h"

// The status line above the form; every operation does nothing while the
// form database holds notopline.
namespace quintaro {

inline constexpr int statuswindownumber = 85;

void drawstatus(engine& e);
void updatestatus(engine& e);
void showinsmode(engine& e);
void writestatus(engine& e, int col, int length, std::string_view text);
void showfieldinfo(engine& e, int row, int col);
// "integer", "real" or "string"; `typename` is a keyword.
std::string_view typename_(fieldtype type) noexcept;
std::string_view insmodeword(const formdb& db) noexcept;

}  // namespace quintaro
