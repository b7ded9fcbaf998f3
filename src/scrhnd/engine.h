#pragma once

#include "console/console.h"
#include "formdb/formdb.h"

namespace quintaro {

// What the operations of the form engine work on: the form database, which
// holds all state, and the console they draw on.
struct engine {
  formdb& db;
  console& con;
};

}  // namespace quintaro
