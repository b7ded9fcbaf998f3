#pragma once

#include "console/console.h"
#include "scrhnd/engine.h"

namespace quintaro {

// A search's best field so far; the start candidates lie far off the screen.
struct candidate {
  int row = 0;
  int col = 0;
  int length = 1;
};

int fielddistance(int a, int b, int r, int c, int n) noexcept;
windowpos fieldabove(const formdb& db, int a, int b, candidate start);
windowpos fieldbelow(const formdb& db, int a, int b, candidate start);
windowpos fieldleft(const formdb& db, int a, int b, windowpos start);
windowpos fieldright(const formdb& db, int a, int b, windowpos start);

// Each gives false when the move is not taken.
bool goleft(engine& e);
bool goright(engine& e);
bool gonext(engine& e, int a, int b);
bool goprev(engine& e, int a, int b);
void golast(engine& e);

}  // namespace quintaro
