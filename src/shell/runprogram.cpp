#include "shell/runprogram.h"

#include <new>

#include "errors/errorline.h"
#include "errors/runerror.h"
#include "scrhnd/fieldcopy.h"
#include "scrhnd/painting.h"
#include "shell/errorstop.h"
#include "shell/runform.h"
#include "text/integers.h"

namespace quintaro {

namespace {

constexpr std::string_view interruptedtext = "Program interrupted";

// The error stop, which may itself be broken off with Ctrl-C. Out of memory
// before even its outcome is made, std::bad_alloc leaves: the caller ends as
// the stop does, with outofmemoryline.
outcome stopwitherror(console& con, int number) {
  outcome out{exitstatus::runerror, {errorline(number), std::string(interruptedtext)}};
  try {
    errorstop(con, number);
  } catch (const breakrequest&) {
    out.status = exitstatus::interrupted;
  } catch (const fatalsignal& s) {
    // The error still goes to stderr; only "Program interrupted" was not shown.
    out = {128 + s.signal, {out.messages.front()}};
    if (!s.reason.empty()) out.messages.push_back(s.reason);
  } catch (const runerror&) {
    // The stop cannot draw (no window fits?): the message still goes to stderr.
  } catch (const std::bad_alloc&) {
    // Memory ran out for the stop's own words: it ends as it would, the
    // error on stderr.
    out.messages.resize(1);
  }
  return out;
}

}  // namespace

outcome runprogram(formdb& db, console& con, formkeeper* keeper) {
  engine e{db, con};
  int error = 0;
  try {
    if (!openformwindow(e, "off")) return {exitstatus::cannotstart, {"no windowsize record"}};
    const auto end = runform(e, "off", keeper);
    if (!end) return {exitstatus::cannotstart, {"no field record"}};
    outcome out;
    if (*end == keyevent::fkey(10)) out.result = shownactive(e);
    return out;
  } catch (const runerror& err) {
    error = err.number();
  } catch (const std::bad_alloc&) {
    error = errors::outofmemory;
  } catch (const breakrequest&) {
    try {
      con.writenewline(interruptedtext);
      con.show();
    } catch (const runerror&) {
    }
    return {exitstatus::interrupted, {std::string(interruptedtext)}};
  }
  // The stop may wait long for its key: what the form holds is kept first.
  if (keeper) keeper->writenow(db);
  return stopwitherror(con, error);
}

}  // namespace quintaro
