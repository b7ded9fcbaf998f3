#pragma once

#include "scrhnd/engine.h"
#include "shell/formkeeper.h"

namespace quintaro {

// F2: a window inside the form's, listing this form's records newest first
// with their field, text and inputs. The arrows (and PgUp, PgDn, Home, End)
// move, Enter recalls the record into the form, Del deletes it, Esc closes.
// A form window too small for it says so instead. The form is shown again
// as it was, with the cursor where it stood.
void historylist(engine& e, formkeeper& keeper);

}  // namespace quintaro
