#pragma once

#include <functional>
#include <string>

#include "calc/calcvalue.h"
#include "shell/cmdline.h"
#include "shell/evaltable.h"

namespace quintaro {

using teller = std::function<void(const std::string&)>;

// --plot EXPR NAME=FROM:TO: the expressions over their one sweep.
int plotexpressions(const invocation& inv, const teller& tell);

// --eval FORM --plot FIELDS NAME=FROM:TO: the fields over the table's one sweep.
int plotfields(sweeptable& t, const invocation& inv, const clockface& now, const teller& tell);

}  // namespace quintaro
