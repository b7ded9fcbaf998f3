#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "term/cursorshapes.h"
#include "term/minutetimer.h"
#include "term/terminput.h"
#include "term/termmodes.h"
#include "term/termoutput.h"

namespace quintaro {

// The console on a real terminal, through the terminal database: the PC
// screen centred on the terminal, on its alternate screen where it has one,
// or a notice of the size needed on a terminal too small (see termoutput);
// keys read from standard input and decoded to PC key bytes (see
// terminput); signals turned into breakrequest and fatalsignal. This part
// owns the terminal's life: set-up, restore, suspend, resize, and the wait
// that joins keys, signals and the clock. One per process.
class termbackend final : public backend {
 public:
  // Takes over the terminal on standard input and output. Fails, with a
  // one-line reason, when either is not a terminal, TERM is unset or names
  // a terminal the database does not know or that cannot move the cursor.
  // `theme`: the look named by the user ("classic" or "terminal"), if any.
  static std::unique_ptr<termbackend> open(std::string& failure,
                                           std::optional<std::string_view> theme = std::nullopt);

  termbackend(const termbackend&) = delete;
  termbackend& operator=(const termbackend&) = delete;
  ~termbackend() override;

  // Gives the terminal back as it was: modes, cursor, colours, the shell's
  // screen; the signal handlers are removed. Safe to call more than once and
  // after any exception; afterwards the backend must not be used.
  void restore() noexcept;

  void pollkeys(inputqueue& keys) override;
  void waitkeys(inputqueue& keys, const screen& shown, screenpos cursor, bool idle) override;
  void wakeby(std::optional<std::chrono::steady_clock::time_point> until) override {
    wakeby_ = until;
  }
  void show(const screen& shown, screenpos cursor) override;
  void discardinput() override;
  bool copytoclipboard(std::string_view text) override;
  void bell() override;
  clockreading now() override;

 private:
  using clock = std::chrono::steady_clock;

  termbackend() = default;
  bool setup(std::string& failure, std::optional<std::string_view> theme);

  void handlesignals(bool wakeup);
  // Ctrl-C and Ctrl-Z typed.
  void handlecontrols();
  void suspend();
  void reenter(bool suspended);
  void resize();
  void setprogmode();
  // Takes the terminal's answer to the question for its cursor style, or
  // gives up waiting for it; true when the cursor's shapes changed.
  bool learnshape();
  // On the way out (or into a suspend): waits a little for a reply the
  // terminal still owes, and takes it, so that the shell never reads it.
  void takeowedreply() noexcept;

  // pollkeys, which asks the kernel at most every pollinterval unless `always`.
  void pollinput(inputqueue& keys, bool always);
  void present(const screen& shown, screenpos cursor);
  // A terminal whose writes fail for good ends the program as SIGHUP does.
  void endifhungup();
  void armemergency();
  // Switches every mode off and puts the cursor where the shell goes on.
  void leave() noexcept;

  bool loaded_ = false;  // the terminal's database entry is set up
  bool active_ = false;
  bool suspended_ = false;
  termios saved_{};  // the modes found at start (or at the last resume)
  termios prog_{};   // the program's own modes

  termmodes modes_;
  std::string clipboardcap_;  // empty: the terminal takes no clipboard sequence
  std::string clipboard_;     // the sequence of a copy, for the next update
  bool utf8_ = false;
  terminput input_;
  termoutput output_;

  cursorshapes shapes_;
  std::optional<clock::time_point> wakeby_;  // an idle wait ends then

  // The terminal for output: opened again for the program alone, without
  // blocking, so that a write that waits for it can give up; else standard
  // output itself.
  int outfd_ = -1;
  minutetimer minute_;
  clockreading lastreturn_{};  // the clock when a wait last gave control back
  systemclock clock_;
};

}  // namespace quintaro
