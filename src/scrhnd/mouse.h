#pragma once

#include "console/console.h"
#include "scrhnd/engine.h"

namespace quintaro {

// A click on a cell of the form window: inside the active field it moves the
// cursor there; on another field it makes that field active, refused like
// every other move while the active field holds an invalid text; elsewhere
// it does nothing. False when nothing moved.
bool handleclick(engine& e, windowpos at);

}  // namespace quintaro
