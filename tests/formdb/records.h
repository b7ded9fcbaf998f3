#pragma once

#include <vector>

#include "formdb/formdb.h"

namespace quintaro::testing {

// Every record of one kind in the database, in stored order.
template <class kind>
std::vector<kind> records(const formdb& db) {
  const auto& all = db.all<kind>();
  return {all.begin(), all.end()};
}

}  // namespace quintaro::testing
