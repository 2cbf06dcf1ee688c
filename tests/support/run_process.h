// Runs a program as a script would and gives back what it printed and its exit status.
// Free of GTK, for the tests of the command-line programs too; included by path
// ("tests/support/run_process.h") with the source tree as include folder.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/files/temp_dir.h"

namespace nastro::test {

struct TRunResult {
  int Status = -1;  // the exit status; -1 if the program did not exit (a signal ended it)
  std::string Out, Err;
};

struct TRunOptions {
  std::string Folder;       // where the program runs; the test's own folder if empty
  rlim_t AddressSpace = 0;  // a limit on the program's address space in bytes; 0: none
};

inline TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const TRunOptions& options = {}) {
  TTempDir dir;
  const std::string out = dir.File("out"), err = dir.File("err");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (!options.Folder.empty() && ::chdir(options.Folder.c_str()) != 0) ::_exit(126);
    if (options.AddressSpace != 0) {
      const rlimit limit{options.AddressSpace, options.AddressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read("out"), dir.Read("err")};
}

}  // namespace nastro::test
