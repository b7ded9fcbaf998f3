/*
 * Checks that opening the terminal backend with standard input on /dev/null gives null, a message
 * and no installed signal handlers.
 */
#include "term/termbackend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "term/signals.h"

namespace quintaro {
namespace {

// Standard input on /dev/null for the life of the object.
class noinput {
 public:
  noinput() : saved_(dup(STDIN_FILENO)) {
    const int null = ::open("/dev/null", O_RDONLY);
    // This closes the old standard input, so the copy in saved_ is the way back to it.
    dup2(null, STDIN_FILENO);
    close(null);
  }
  ~noinput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  // A copied object would close the same saved descriptor twice.
  noinput(const noinput&) = delete;
  noinput& operator=(const noinput&) = delete;

 private:
  int saved_;
};

TEST(TermBackendTest, InputThatIsNoTerminalFailsCleanly) {
  noinput redirected;
  std::string failure;
  auto term = termbackend::open(failure);
  EXPECT_EQ(term, nullptr);
  EXPECT_EQ(failure, "standard input is not a terminal");
  EXPECT_FALSE(signals::installed()) << "a failed open left its signal handlers";
}

}  // namespace
}  // namespace quintaro
