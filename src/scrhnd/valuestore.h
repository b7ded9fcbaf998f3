#pragma once

#include <string>
#include <string_view>

#include "scrhnd/engine.h"

namespace quintaro {

// The text of the field's value record, or the empty text.
std::string fieldtext(const formdb& db, std::string_view name);
// Replaces the field's value record; an empty text leaves none.
void storevalue(formdb& db, std::string_view name, std::string text);
bool typeok(fieldtype type, std::string_view text) noexcept;
// True when the active field holds a text invalid for its type; it has then
// sounded the bell, which drops the typed-ahead keys, and noted why on the
// frame.
bool badvalue(engine& e);
// Notes on the frame why a text of the type was refused.
void notewhy(engine& e, fieldtype type);
// Makes the field active; false (not taken) when badvalue refuses.
bool setactfield(engine& e, std::string_view name);

}  // namespace quintaro
