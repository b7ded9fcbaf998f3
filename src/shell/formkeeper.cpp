/*
 * Carries a form's typed texts and the memory from one run to the next, and records the results
 * the user takes so that they can be recalled. start works without an engine and leaves its
 * message for started; after that the main loop calls beforekey and afterkey around a key, changed
 * after input and tick when a write is due. State and history fail separately, and a failure
 * becomes a note on the frame while the form runs on. The names in inputs_, gathered at start,
 * decide which texts are compared, written, recorded and put back, so start has to come first.
 */
#include "shell/formkeeper.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "calc/calcfields.h"
#include "calc/formulas.h"
#include "errors/errorline.h"
#include "errors/runerror.h"
#include "scrhnd/painting.h"
#include "scrhnd/valuestore.h"
#include "shell/historylist.h"
#include "state/formkey.h"

namespace quintaro {

namespace {

// A change waits this long for the next, so that typing writes once or
// twice a second at most, and never more than a second after it.
constexpr auto writedelay = std::chrono::milliseconds(500);
constexpr auto stateage = std::chrono::hours(24 * 180);
constexpr std::size_t statecount = 200;
constexpr std::string_view memoryname = "Memory";

// The fields whose text the user types: no computed result shows there.
std::vector<std::string> inputnames(const formdb& db) {
  // A name that occurs in several field records is listed once. Memory is added without looking
  // for it among the fields, so its text is kept even when the form does not show it.
  std::vector<std::string> names;
  for (const rec::field& f : db.fields()) {
    if (noinput(f.name) || db.hasformula(f.name)) continue;
    if (std::find(names.begin(), names.end(), f.name) == names.end()) names.push_back(f.name);
  }
  names.emplace_back(memoryname);
  return names;
}

bool isresultfield(const formdb& db, std::string_view name) {
  const auto field = calcfieldof(name);
  return (field && isresult(*field)) || db.hasformula(name);
}

// Only the names in `texts` are compared, and a name without a text counts as an empty one.
bool sametexts(const formdb& db, const std::vector<namedtext>& texts) {
  for (const namedtext& t : texts)
    if (db.textof(t.name).value_or(std::string_view()) != t.text) return false;
  return true;
}

// Whether the form stops with a run-time error as soon as it is painted:
// only the numbers raise one, so they are computed without their texts.
std::optional<int> stopsatonce(formdb& db) {
  // The numbers themselves are dropped; what counts is whether computing them throws a runerror.
  // Any other exception passes through to start, which then blocks the state.
  try {
    evaluateformulas(db);
    for (const rec::field& f : db.fields())
      if (const auto field = calcfieldof(f.name)) calcnumber(db, *field);
  } catch (const runerror& err) {
    return err.number();
  }
  return std::nullopt;
}

bool anytext(fieldtype, std::string_view) {
  return true;
}

}  // namespace

std::string showntime(std::string_view iso) {
  std::tm utc{};
  // A time that does not parse is shown as it stands. The parsed one is UTC, hence timegm; mktime
  // would read it as local time and shift it.
  if (!strptime(std::string(iso).c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc)) return std::string(iso);
  const std::time_t t = timegm(&utc);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

void showkeptnote(engine& e, notekind kind, std::string_view text) {
  // Where the frame is too narrow: what comes before the reason.
  const std::size_t colon = text.find(':');
  std::string brief = colon == std::string_view::npos
                          ? std::string()
                          : " " + std::string(text.substr(0, colon)) + " ";
  // A history text such as "3/12 2027-01-04 15:05" has its first colon inside the time, so it is
  // cut at the first blank instead and gives " 3/12 ". A notice "state not kept: reason" gives "
  // state not kept ".
  if (kind == notekind::history) brief = " " + std::string(text.substr(0, text.find(' '))) + " ";
  e.notes.put(kind, " " + std::string(text) + " ", std::move(brief));
}

formkeeper::formkeeper(std::optional<std::string> statefolder, std::string realpath,
                       std::string name, keeping how)
    : realpath_(std::move(realpath)), name_(std::move(name)), how_(how) {
  // Without a folder both stores stay empty, and the methods that use them test for that first.
  if (!statefolder) return;
  states_.emplace(*statefolder);
  history_.emplace(*statefolder, how.historysize);
}

void formkeeper::start(formdb& db) {
  try {
    apply(db);
  } catch (const std::exception& e) {
    // The start never fails for the sake of what was kept.
    blocked_ = true;
    startnote_ = std::string("state not kept: ") + e.what();
  }
}

// The names come first because history records need them too, even when restoring is switched off
// and the function returns early.
void formkeeper::apply(formdb& db) {
  inputs_ = inputnames(db);
  digest_ = fielddigest(db);
  filename_ = statefilename(realpath_, digest_);
  // Taken before anything is applied, these are the form file's own texts: the way back if the
  // kept ones cannot be used, and the measure of what has changed.
  written_ = currenttexts(db, inputs_);
  if (!how_.restore) return;
  if (!states_) {
    startnote_ = "state not kept: no home folder";
    blocked_ = true;
    return;
  }
  const formstates::found found = states_->read(filename_);
  if (!found.problem.empty()) {
    // The reason alone: the frame has little room.
    startnote_ = "state not kept: " + found.problem.substr(found.problem.find(": ") + 2);
    // A state file that could not be read properly is not overwritten: blocked_ stops every later
    // write of this run.
    blocked_ = true;
  }
  if (found.kept) states_->touch(filename_);
  states_->prune(stateage, statecount);
  // With fresh the kept texts stay unapplied, but written_ still holds the form file's texts, so
  // the file is replaced only once the user's texts differ from those.
  if (!found.kept || how_.fresh) return;
  // The file name alone does not prove that the state belongs to this form, so the path and the
  // digest stored inside must match as well.
  if (found.kept->path != realpath_ || found.kept->digest != digest_) return;
  applytexts(db, found.kept->texts, inputs_, typeok);
  if (const auto error = stopsatonce(db)) {
    // Back to the form file's own texts, as they were.
    applytexts(db, written_, inputs_, anytext);
    startnote_ = "kept values not used: " + errorline(*error);
  }
  // Taken again after applying, so that restoring does not itself count as a change to be written.
  written_ = currenttexts(db, inputs_);
}

void formkeeper::started(engine& e) {
  if (startnote_.empty()) return;
  // The state gets one notice a run: once this is set, tick and finish say nothing more about it.
  statetold_ = true;
  say(e, std::exchange(startnote_, {}));
}

void formkeeper::say(engine& e, std::string_view text, notekind kind) {
  showkeptnote(e, kind, text);
}

void formkeeper::changed(const formdb& db) {
  // A write already due keeps its time, so steady typing cannot put it off: changes at 0, 200 and
  // 400 ms lead to one write at about 500 ms.
  if (due_ || !states_ || !how_.restore || blocked_ || sametexts(db, written_)) return;
  due_ = clock::now() + writedelay;
}

void formkeeper::tick(engine& e) {
  if (!due_ || clock::now() < *due_) return;
  std::string why;
  if (!writestate(e.db, why) && !statetold_) {
    statetold_ = true;
    say(e, "state not kept: " + why);
  }
}

bool formkeeper::writestate(const formdb& db, std::string& why) {
  due_.reset();
  if (!states_ || !how_.restore || blocked_ || sametexts(db, written_)) return true;
  // Noted before the write, so texts whose write failed are not tried again until something
  // changes. The caller has to remember the failure from `why`.
  written_ = currenttexts(db, inputs_);
  return states_->write(filename_, keptform{realpath_, digest_, written_}, why);
}

void formkeeper::writenow(const formdb& db) noexcept {
  try {
    std::string why;
    if (!writestate(db, why)) failed_ = why;
  } catch (const std::exception&) {
  }
}

std::optional<std::string> formkeeper::finish(const formdb& db) noexcept {
  // The last write must not change how the run ends, out of memory least of all.
  try {
    std::string why;
    // After a failed writenow the same texts count as written and writestate returns true; failed_
    // is what still brings that failure to light here.
    if (writestate(db, why) && failed_.empty()) return std::nullopt;
    if (statetold_) return std::nullopt;
    statetold_ = true;
    return "state not kept: " + (why.empty() ? failed_ : why);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<historyrecord> formkeeper::taken(engine& e) {
  const auto name = e.db.activefield();
  if (!name || !how_.history || !history_) return std::nullopt;
  const std::string field(*name);
  historyrecord r;
  // Whole, as --eval writes it, and the value behind a display format.
  evaluateformulas(e.db);
  const fieldvalue v = valueof(e.db, readinputs(e.db, readclock(e.con)), field);
  r.shown = v.shown.value_or(std::string());
  r.value = v.raw.value_or(r.shown);
  // For an all-blank text find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased and no record is made.
  r.shown.erase(r.shown.find_last_not_of(' ') + 1);
  r.value.erase(r.value.find_last_not_of(' ') + 1);
  if (r.shown.empty()) return std::nullopt;
  r.time = isotime(std::time(nullptr));
  r.form = name_;
  r.path = realpath_;
  r.field = field;
  r.inputs = currenttexts(e.db, inputs_);
  return r;
}

void formkeeper::record(engine& e, const historyrecord& r) {
  std::string why;
  if (!history_->append(r, why)) {
    if (!historytold_) say(e, "history not kept: " + why);
    historytold_ = true;
    return;
  }
  // While the records have not been read there is nothing to add to, since the later read finds
  // this one in the file. Moving to the end makes the next PgUp start from the newest record.
  if (records_) {
    records_->push_back(r);
    position_ = records_->size();
  }
}

void formkeeper::beforekey(engine& e, keyevent k) {
  // Cleared at each key, so that a result held for an Enter that was not handled is not recorded
  // by a later key.
  entered_.reset();
  if (k != keyevent::of(keykind::cr)) return;
  // Enter on a result changes the memory, which is among the recorded texts, so the record is
  // built now and stored only if the key is handled.
  if (const auto name = e.db.activefield(); name && isresultfield(e.db, *name)) entered_ = taken(e);
}

void formkeeper::afterkey(engine& e, keyevent k, bool handled) {
  if (!handled) return;
  if (entered_) record(e, *std::exchange(entered_, std::nullopt));
  if (k == keyevent::fkey(10))
    if (const auto r = taken(e)) record(e, *r);
}

void formkeeper::copied(engine& e) {
  if (const auto r = taken(e)) record(e, *r);
}

bool formkeeper::recallable(const formdb& db, const historyrecord& r) const {
  // The digest is not compared: a form edited since can still recall a record as long as the
  // result's field and all the recorded inputs exist in it.
  if (r.path != realpath_ || !db.fieldof(r.field)) return false;
  return std::all_of(r.inputs.begin(), r.inputs.end(), [&](const namedtext& t) {
    return t.name == memoryname || db.fieldof(t.name).has_value();
  });
}

const std::vector<historyrecord>& formkeeper::records(engine& e) {
  if (records_) return *records_;
  records_.emplace();
  if (!how_.history || !history_) return *records_;
  std::vector<historyrecord> all;
  std::string why;
  if (!history_->read(all, why)) {
    if (!historytold_) say(e, "history not read: " + why);
    historytold_ = true;
  }
  // Even after a failed read, whatever reached `all` is still filtered and offered.
  for (historyrecord& r : all)
    if (recallable(e.db, r)) records_->push_back(std::move(r));
  position_ = records_->size();
  return *records_;
}

void formkeeper::recall(engine& e, const historyrecord& r) {
  applytexts(e.db, r.inputs, inputs_, typeok);
  // Recalled texts are saved as the form's state just like typed ones.
  changed(e.db);
}

bool formkeeper::forget(engine& e, const historyrecord& r) {
  if (!history_) return false;
  std::size_t dropped = 0;
  std::string why;
  const bool done = history_->remove([&](const historyrecord& x) { return x == r; }, dropped, why);
  if (!done) {
    say(e, "history not changed: " + why);
    return false;
  }
  auto& list = *records_;
  // Keeps the list in memory in step with the file; records() must have filled it before.
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
  position_ = list.size();
  return true;
}

bool formkeeper::step(engine& e, int by) {
  const auto& list = records(e);
  const std::size_t count = list.size();
  // Past either end the key does what it did before: nothing.
  if ((by < 0 && position_ == 0) || (by > 0 && position_ >= count)) return false;
  // Saved only on leaving the end position, so stepping on through older records does not
  // overwrite the user's texts. With 3 records, PgUp goes from position 3 to 2 and shows "3/3";
  // PgDn then returns to 3 and puts the own texts back.
  if (position_ == count) own_ = currenttexts(e.db, inputs_);
  position_ = by < 0 ? position_ - 1 : position_ + 1;
  if (position_ == count) {
    e.notes.clear(notekind::history);
    applytexts(e.db, own_, inputs_, typeok);
    changed(e.db);
    return true;
  }
  recall(e, list[position_]);
  say(e,
      std::to_string(position_ + 1) + "/" + std::to_string(count) + " " +
          showntime(list[position_].time),
      notekind::history);
  return true;
}

bool formkeeper::recallkey(engine& e, keyevent k) {
  if (k == keyevent::of(keykind::pgup) || k == keyevent::of(keykind::pgdn)) {
    return how_.history && step(e, k.kind == keykind::pgup ? -1 : 1);
  }
  // Without a record F2 does what it did before: nothing.
  if (k == keyevent::fkey(2) && how_.history && !records(e).empty()) {
    historylist(e, *this);
    return true;
  }
  return false;
}

}  // namespace quintaro
