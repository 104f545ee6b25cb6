// SPDX-License-Identifier: MIT
#include "tools/disk/LoaderCheck.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Tells whether a loader path written with backslashes names a file on a partition's filesystem.
// CheckLoader chooses the way: a partition with a mount point is walked with opendir and readdir,
// any other is listed by running mdir once for each path component. Both walks split the path with
// Components, compare names with SameName and put together the spelling the filesystem itself
// uses, which becomes Detail on success. A directory that cannot be listed ends the walk as
// NotChecked, a component without a match as Missing. RunProgram builds the environment of mdir
// from environ.
extern char **environ;

namespace disk {

namespace {

// mtools' directory lister, found on PATH.
constexpr char Mdir[] = "mdir";

// Firmware's FAT driver folds case for ASCII letters; so does mtools.
bool SameName(const std::string &A, const std::string &B) {
  // Equal lengths also keep B[I] in range in the loop below.
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    // Only a to z are folded ('a' is 97 and becomes 65), independent of the locale; other bytes
    // must be equal as they stand.
    auto Fold = [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; };
    if (Fold(A[I]) != Fold(B[I]))
      return false;
  }
  return true;
}

// Empty pieces are dropped, so a leading, doubled or trailing backslash adds nothing:
// \EFI\debian\shimx64.efi gives EFI, debian and shimx64.efi.
std::vector<std::string> Components(const std::string &Loader) {
  std::vector<std::string> Parts;
  std::size_t At = 0;
  while (At < Loader.size()) {
    std::size_t End = Loader.find('\\', At);
    if (End == std::string::npos)
      End = Loader.size();
    if (End > At)
      Parts.push_back(Loader.substr(At, End - At));
    At = End + 1;
  }
  return Parts;
}

// Walks the mounted filesystem one component at a time, taking the entry
// whose name matches without regard to case.
LoaderCheck ThroughMount(const std::string &MountPoint, const std::string &Loader) {
  // The root mount becomes an empty string so that adding "/" and a name gives "/EFI" rather than
  // "//EFI"; opendir and the messages put the "/" back.
  std::string Dir = MountPoint == "/" ? "" : MountPoint;
  std::string Found;
  const std::vector<std::string> Parts = Components(Loader);
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    DIR *D = ::opendir(Dir.empty() ? "/" : Dir.c_str());
    if (D == nullptr)
      return {LoaderState::NotChecked, "cannot read " + Dir + ": " + std::strerror(errno)};
    std::string Match;
    // The first folded match is kept until an exact one replaces it, since a case-sensitive
    // filesystem can hold both "efi" and "EFI".
    while (const dirent *E = ::readdir(D))
      if (SameName(E->d_name, Parts[I]) && (Match.empty() || Parts[I] == E->d_name))
        Match = E->d_name;
    ::closedir(D);
    if (Match.empty())
      return {LoaderState::Missing, "no " + Parts[I] + " in " + (Dir.empty() ? "/" : Dir)};
    Dir += "/" + Match;
    Found += "\\" + Match;
    struct stat St {};
    const bool Last = I + 1 == Parts.size();
    if (::stat(Dir.c_str(), &St) != 0 || (Last ? !S_ISREG(St.st_mode) : !S_ISDIR(St.st_mode)))
      return {LoaderState::Missing, Dir + (Last ? " is not a file" : " is not a directory")};
  }
  return {LoaderState::Found, Found};
}

struct Output {
  int Status = -1; // exit status, -1 when the program could not be run
  std::string Out, Err;
};

// Runs Argv without a shell, with MTOOLS_SKIP_CHECK=1 (mtools would refuse
// a filesystem whose size is not a whole number of tracks), and reads its
// output. The program reads a file the caller already opened: it ends.
Output RunProgram(const std::vector<std::string> &Argv) {
  Output R;
  int OutPipe[2], ErrPipe[2];
  // Close-on-exec keeps the pipe ends themselves out of the program; it gets only the duplicates
  // that dup2 makes as descriptors 1 and 2.
  if (::pipe2(OutPipe, O_CLOEXEC) != 0)
    return R;
  if (::pipe2(ErrPipe, O_CLOEXEC) != 0) {
    ::close(OutPipe[0]);
    ::close(OutPipe[1]);
    return R;
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
  std::vector<std::string> Env;
  for (char **E = environ; *E != nullptr; ++E)
    if (std::strncmp(*E, "MTOOLS_SKIP_CHECK=", 18) != 0)
      Env.emplace_back(*E);
  Env.emplace_back("MTOOLS_SKIP_CHECK=1");
  // The pointers are taken once the string vectors are complete, because a vector that grows moves
  // its strings and would leave them dangling.
  std::vector<char *> EnvP, ArgP;
  for (std::string &S : Env)
    EnvP.push_back(S.data());
  EnvP.push_back(nullptr);
  std::vector<std::string> Args = Argv;
  for (std::string &S : Args)
    ArgP.push_back(S.data());
  ArgP.push_back(nullptr);
  pid_t Child = -1;
  const int Spawned =
      Args[0].find('/') == std::string::npos
          ? posix_spawnp(&Child, ArgP[0], &Actions, nullptr, ArgP.data(), EnvP.data())
          : posix_spawn(&Child, ArgP[0], &Actions, nullptr, ArgP.data(), EnvP.data());
  // The parent's write ends must be closed before the reading loop: a pipe reports end of file
  // only when no write end is open.
  posix_spawn_file_actions_destroy(&Actions);
  ::close(OutPipe[1]);
  ::close(ErrPipe[1]);
  if (Spawned == 0) {
    // Both pipes are watched together, since a program blocked on a full error pipe would never
    // finish its output, and the reverse.
    pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
    std::string *Into[2] = {&R.Out, &R.Err};
    int Open = 2;
    while (Open > 0) {
      if (::poll(Fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      for (int I = 0; I < 2; ++I) {
        if (Fds[I].fd < 0 || Fds[I].revents == 0)
          continue;
        char Buffer[4096];
        const ssize_t N = ::read(Fds[I].fd, Buffer, sizeof Buffer);
        // Once a stream has reached 1 MiB its further data is read and dropped, so the program can
        // go on writing until it ends.
        if (N > 0 && Into[I]->size() < (1u << 20)) {
          Into[I]->append(Buffer, static_cast<std::size_t>(N));
        } else if (N <= 0 && !(N < 0 && errno == EINTR)) {
          // poll skips a negative descriptor; the real one stays in OutPipe or ErrPipe and is
          // closed at the end.
          Fds[I].fd = -1;
          --Open;
        }
      }
    }
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal becomes 128 plus its number, so signal 9 gives 137, which callers see as a
    // failure and not as -1.
    R.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    if (WIFEXITED(Status) && WEXITSTATUS(Status) == 127 && R.Out.empty() && R.Err.empty())
      R.Status = -1; // posix_spawnp's child could not exec
  }
  ::close(OutPipe[0]);
  ::close(ErrPipe[0]);
  return R;
}

std::string FirstLine(const std::string &Text) {
  std::string Line = Text.substr(0, Text.find('\n'));
  return Line.empty() ? "no message" : Line;
}

// Lists each directory on the way with mdir and picks the entry that
// matches without regard to case: mdir reports "::/EFI/BOOT/x.efi" for a
// file and "::/EFI/BOOT/sub/" for a directory.
LoaderCheck ThroughMtools(const Location &L, const std::string &Loader) {
  const std::string Image = L.Disk + "@@" + std::to_string(L.Part.ByteOffset());
  const std::vector<std::string> Parts = Components(Loader);
  std::string Dir = "::/";
  std::string Found;
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    const Output R = RunProgram({std::string(Mdir), "-b", "-a", "-i", Image, Dir});
    if (R.Status < 0)
      return {LoaderState::NotChecked, "mtools is not installed (no mdir on PATH)"};
    if (R.Status != 0)
      return {LoaderState::NotChecked,
              "mtools cannot read a FAT filesystem there: " + FirstLine(R.Err)};
    const bool Last = I + 1 == Parts.size();
    std::string Match;
    std::size_t At = 0;
    while (At < R.Out.size()) {
      std::size_t End = R.Out.find('\n', At);
      if (End == std::string::npos)
        End = R.Out.size();
      std::string Line = R.Out.substr(At, End - At);
      At = End + 1;
      if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
      const bool IsDir = !Line.empty() && Line.back() == '/';
      if (IsDir)
        Line.pop_back();
      const std::string Name = Line.substr(Line.rfind('/') + 1);
      // The last component must be a file and the earlier ones directories, so an entry of the
      // wrong kind is passed over even if its name fits.
      if (IsDir != Last && SameName(Name, Parts[I]) && (Match.empty() || Name == Parts[I]))
        Match = Name;
    }
    if (Match.empty())
      return {LoaderState::Missing, "no " + std::string(Last ? "file " : "directory ") + Parts[I] +
                                        " in " + Dir.substr(2)};
    // Dir grows from "::/" to "::/EFI/" in the spelling mdir gave; the message above drops the
    // leading "::".
    Dir += Match + "/";
    Found += "\\" + Match;
  }
  return {LoaderState::Found, Found};
}

} // namespace

LoaderCheck CheckLoader(const Location &L, const std::string &Loader) {
  if (!L.MountPoint.empty())
    return ThroughMount(L.MountPoint, Loader);
  return ThroughMtools(L, Loader);
}

} // namespace disk
