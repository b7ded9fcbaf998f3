/*
 * Runs a program with pipes for its standard streams and gathers what it writes and how it ends.
 * runwithoutinput does it in one call, with nothing to read for the program. A pipedrun starts it
 * in the constructor, trades text through send and readline, and must be ended by finish, which
 * hands over the last input, drains both outputs and reaps the child; without finish, the
 * destructor kills the child. Both gathering loops wait on the two outputs together, so a child
 * filling one pipe is not held up while the other is read.
 */
#include "pipedrun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "harness.h"

namespace quintaro::e2e {
namespace {

constexpr int linepatiencems = 10000;
constexpr int endpatiencems = 20000;

// The -1 makes a second call harmless and also serves as the mark for a finished stream: poll
// skips negative descriptors.
void closefd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// An exit gives its own code, a signal 128 plus its number: SIGTERM, 15, gives 143.
int shellstatus(int ws) {
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

}  // namespace

ran runwithoutinput(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workdir, const std::vector<std::string>& env) {
  std::array<int, 2> out{}, err{};
  if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
  std::vector<std::string> argstore = {program};
  argstore.insert(argstore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argstore, which must neither grow nor die before the spawn.
  for (auto& a : argstore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envstore = env;
  std::vector<char*> envp;
  for (auto& e : envstore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, read never reports the end of that pipe.
  close(out[1]);
  close(err[1]);
  ran r;
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("posix_spawn failed");
  }
  std::array<pollfd, 2> fds = {{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
  std::array<std::string*, 2> into = {&r.out, &r.err};
  // Ends when both outputs have ended, or when neither has anything to say for linepatiencems.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds.data(), fds.size(), linepatiencems) <= 0) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closefd(fds[i].fd);
      }
    }
  }
  for (auto& f : fds) closefd(f.fd);
  int ws = 0;
  if (waitpid(pid, &ws, 0) == pid) r.status = shellstatus(ws);
  return r;
}

pipedrun::pipedrun(const std::vector<std::string>& args, const pipedhow& how) {
  std::array<int, 2> in{}, out{}, err{};
  // Without O_CLOEXEC the program would inherit in[1] and never see the end of its own input. The
  // copies dup2 makes on 0, 1 and 2 lack the flag and survive the exec.
  if (pipe2(in.data(), O_CLOEXEC) != 0 || pipe2(out.data(), O_CLOEXEC) != 0 ||
      pipe2(err.data(), O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  if (how.nonblocking) {
    fcntl(out[1], F_SETPIPE_SZ, 4096);
    // The flag belongs to the open pipe end, so the child's copies on 0 and 1 share it; the
    // parent's ends stay blocking.
    for (int fd : {in[0], out[1]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  std::vector<std::string> argstore = {QUINTARO_BINARY};
  argstore.insert(argstore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argstore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envstore = terminalenv("", how.locale);
  envstore.insert(envstore.end(), how.env.begin(), how.env.end());
  envstore = lastwins(envstore);
  std::vector<char*> envp;
  for (auto& e : envstore) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = how.workdir.string();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (!how.controlling.empty()) {
      // A new session takes the first terminal it opens as its own.
      setsid();
      const int tty = open(how.controlling.c_str(), O_RDWR);
      if (tty < 0) _exit(126);
      // The session keeps its controlling terminal after this descriptor is gone.
      close(tty);
    }
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

pipedrun::~pipedrun() {
  // Positive only while the child is unreaped; kill with -1 would signal every process it may
  // reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, out_, err_})
    if (fd >= 0) close(fd);
}

void pipedrun::send(const std::string& text) {
  // A write may take only part of the text, so the rest is offered again.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot write to the program");
    done += static_cast<std::size_t>(n);
  }
}

std::string pipedrun::readline() {
  std::string line;
  char c = 0;
  while (line.empty() || line.back() != '\n') {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, linepatiencems) <= 0) break;
    // One byte at a time, so that whatever follows the line feed stays in the pipe for the next
    // readline or for finish.
    if (read(out_, &c, 1) != 1) break;
    line += c;
  }
  return line;
}

ran pipedrun::finish(const std::string& input) {
  ran r;
  std::size_t sent = 0;
  std::array<pollfd, 3> fds = {{{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}}};
  std::array<std::string*, 2> into = {&r.out, &r.err};
  if (input.empty()) closefd(in_);
  // A full pipe must not block the writing while the program's output waits.
  if (in_ >= 0) fcntl(in_, F_SETFL, O_NONBLOCK);
  fds[2].fd = in_;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds.data(), fds.size(), endpatiencems) <= 0) break;
    for (std::size_t i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closefd(i == 0 ? out_ : err_);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(in_, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      // A failed write counts the rest as sent, so the pipe is closed below and the outputs are
      // still gathered.
      if (n < 0 && errno != EINTR) sent = input.size();
      if (sent == input.size()) {
        closefd(in_);
        fds[2].fd = -1;
      }
    }
  }
  int ws = 0;
  if (waitpid(pid_, &ws, 0) == pid_) r.status = shellstatus(ws);
  // The number may now belong to another process, which the destructor must not kill.
  pid_ = -1;
  return r;
}

}  // namespace quintaro::e2e
