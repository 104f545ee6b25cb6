// SPDX-License-Identifier: MIT
// Runs a built program the way a shell would, without a shell: chosen
// standard input and output, a working directory, an optional file size
// limit, and a time bound after which the program is killed and the run
// counts as a hang.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace toolrun {

struct Io {
  std::string Stdin = "/dev/null";
  std::string Stdout;      // empty: captured; "-": closed; else a path to write to
  std::string Cwd;         // empty: the test's own
  long FileSizeLimit = -1; // RLIMIT_FSIZE in bytes, -1 for none
  double TimeoutSeconds = 20;
};

struct Run {
  int Exit = -1; // exit status, 128 + signal number, or -1 when it timed out
  bool TimedOut = false;
  std::string Out; // captured standard output
  std::string Err;
};

inline std::string Slurp(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

inline Run RunProgram(const std::string &Program, const std::vector<std::string> &Args,
                      const Io &With = {}) {
  char OutName[] = "/tmp/toolrun-out-XXXXXX";
  char ErrName[] = "/tmp/toolrun-err-XXXXXX";
  const int OutFd = ::mkstemp(OutName);
  const int ErrFd = ::mkstemp(ErrName);
  std::vector<std::string> Argv{Program};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<char *> Pointers;
  for (std::string &A : Argv)
    Pointers.push_back(A.data());
  Pointers.push_back(nullptr);

  const pid_t Child = ::fork();
  if (Child == 0) {
    if (!With.Cwd.empty() && ::chdir(With.Cwd.c_str()) != 0)
      ::_exit(125);
    const int In = ::open(With.Stdin.c_str(), O_RDONLY);
    if (In < 0)
      ::_exit(125);
    ::dup2(In, 0);
    if (With.Stdout == "-") {
      ::close(1);
    } else if (!With.Stdout.empty()) {
      const int Out = ::open(With.Stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (Out < 0)
        ::_exit(125);
      ::dup2(Out, 1);
    } else {
      ::dup2(OutFd, 1);
    }
    ::dup2(ErrFd, 2);
    if (With.FileSizeLimit >= 0) {
      const rlimit Limit{static_cast<rlim_t>(With.FileSizeLimit),
                         static_cast<rlim_t>(With.FileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ::execv(Program.c_str(), Pointers.data());
    ::_exit(127);
  }
  Run R;
  int Status = 0;
  const auto Deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(With.TimeoutSeconds);
  for (;;) {
    const pid_t Done = ::waitpid(Child, &Status, WNOHANG);
    if (Done == Child)
      break;
    if (std::chrono::steady_clock::now() > Deadline) {
      ::kill(Child, SIGKILL);
      ::waitpid(Child, &Status, 0);
      R.TimedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!R.TimedOut)
    R.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  ::close(OutFd);
  ::close(ErrFd);
  R.Out = Slurp(OutName);
  R.Err = Slurp(ErrName);
  ::unlink(OutName);
  ::unlink(ErrName);
  return R;
}

} // namespace toolrun
