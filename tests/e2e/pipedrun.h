#pragma once

// The program run with pipes for its standard streams and no TERM, as from
// a shell's pipeline or a coprocess.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quintaro::e2e {

struct ran {
  int status = -1;  // as a shell reports it
  std::string out, err;
};

struct pipedhow {
  std::filesystem::path workdir = std::filesystem::current_path();
  // A terminal to make the controlling one; empty: none.
  std::string controlling{};
  // The locale of its environment (LANG and LC_ALL); empty: none set.
  std::string locale = "C.UTF-8";
  // Each replaces the variable of its name in terminalenv's environment.
  std::vector<std::string> env{};
  // Its standard input and output non-blocking, as a coprocess's shared
  // pipes may be, and the output pipe as small as the kernel allows.
  bool nonblocking = false;
};

// The program with standard input /dev/null and pipes for its outputs, run
// in `workdir` to its end; `env` is its whole environment.
ran runwithoutinput(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workdir, const std::vector<std::string>& env);

class pipedrun {
 public:
  explicit pipedrun(const std::vector<std::string>& args, const pipedhow& how = {});
  pipedrun(const pipedrun&) = delete;
  pipedrun& operator=(const pipedrun&) = delete;
  ~pipedrun();

  void send(const std::string& text);
  // The next line of standard output, with its line feed; what came when the
  // program writes none in time.
  std::string readline();
  // Sends `input`, closes standard input, and gathers everything until the end.
  ran finish(const std::string& input = "");

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
};

}  // namespace quintaro::e2e
