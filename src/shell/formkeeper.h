#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calcvalue.h"
#include "keyboard/keyevent.h"
#include "scrhnd/engine.h"
#include "state/formstates.h"
#include "state/historyfile.h"

namespace quintaro {

// Every note of what is kept goes to the frame's notes from here: a notice
// (the state or history not kept) or the history position.
void showkeptnote(engine& e, notekind kind, std::string_view text);

// A record's time (2027-01-04T14:05:09Z) as the user reads it: in local
// time, to the minute (2027-01-04 15:05).
std::string showntime(std::string_view iso);

// What the user's settings and the command line say about keeping.
struct keeping {
  bool restore = true;  // the form's state applied at start and written
  bool history = true;  // results recorded and recalled
  std::size_t historysize = 1000;
  bool fresh = false;  // start from the form file alone, but keep this run's
};

// What a run keeps of its form: the texts of the input fields and the memory
// across runs, and the history of the results the user took. It never stops
// the form: a state that cannot be read or written is said once on the
// frame, and the form runs on.
class formkeeper {
 public:
  using clock = std::chrono::steady_clock;

  // `statefolder` is $XDG_STATE_HOME/quintaro; none when no folder can be
  // named. `realpath` and `name` are the form's.
  formkeeper(std::optional<std::string> statefolder, std::string realpath, std::string name,
             keeping how);

  // Once the form is loaded, before it runs: prunes the old states and
  // applies this form's kept texts. A kept state under which the form would
  // stop at once with a run-time error is left unused.
  void start(formdb& db);
  // After the first paint: what start had to say.
  void started(engine& e);

  // Around one key of the main loop. A result taken (Enter storing a result
  // into the memory, an accepted F10) is recorded; the texts as they were
  // before the key go with it.
  void beforekey(engine& e, keyevent k);
  void afterkey(engine& e, keyevent k, bool handled);
  // After a copy of the active field was sent.
  void copied(engine& e);
  // PgUp and PgDn step through the history of this form, F2 lists it; false
  // for any other key, and where there is nothing to step to.
  bool recallkey(engine& e, keyevent k);

  // After any input: whether the texts changed since the last write, which
  // is then due within a second.
  void changed(const formdb& db);
  // When the main loop must wake up to write; none when nothing is waiting.
  std::optional<clock::time_point> due() const noexcept { return due_; }
  // Writes the state when it is due.
  void tick(engine& e);
  // Writes what is not written yet, now, without a word on the frame (as
  // the error stop begins); never throws.
  void writenow(const formdb& db) noexcept;
  // At the end, on every way out: the last write. What went wrong, when the
  // frame could not say it any more.
  std::optional<std::string> finish(const formdb& db) noexcept;

  // The records of this form that it can recall, oldest first (read when
  // first needed).
  const std::vector<historyrecord>& records(engine& e);
  // Recalls one of them into the form; deletes one from the file.
  void recall(engine& e, const historyrecord& r);
  bool forget(engine& e, const historyrecord& r);

 private:
  void apply(formdb& db);
  bool writestate(const formdb& db, std::string& why);
  std::optional<historyrecord> taken(engine& e);
  void record(engine& e, const historyrecord& r);
  void say(engine& e, std::string_view text, notekind kind = notekind::notice);
  bool step(engine& e, int by);
  bool recallable(const formdb& db, const historyrecord& r) const;

  std::optional<formstates> states_;
  std::optional<historyfile> history_;
  std::string realpath_, name_, filename_;
  std::string digest_;
  keeping how_;
  std::vector<std::string> inputs_;       // the input fields' names and Memory
  std::vector<namedtext> written_;        // the texts as last written (or found)
  std::optional<clock::time_point> due_;  // a change not yet written
  std::optional<historyrecord> entered_;  // before an Enter on a result
  std::optional<std::vector<historyrecord>> records_;
  std::size_t position_ = 0;    // in records_; its size: the user's own texts
  std::vector<namedtext> own_;  // the user's texts before the first recall
  std::string startnote_;
  std::string failed_;    // why writenow could not write
  bool blocked_ = false;  // the state file is not ours to write
  bool statetold_ = false, historytold_ = false;
};

}  // namespace quintaro
