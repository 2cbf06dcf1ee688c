// Window tests run on an X server of their own (Xvfb), so that they neither disturb nor
// are disturbed by other windows on a shared display; without Xvfb, $DISPLAY is used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

pid_t gServer = -1;

bool StartPrivateDisplay() {
  gchar* xvfb = g_find_program_in_path("Xvfb");
  if (xvfb == nullptr) return false;
  int fds[2];
  if (pipe(fds) != 0) {
    g_free(xvfb);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test process
    close(fds[0]);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    const std::string fd = std::to_string(fds[1]);
    execl(xvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
          "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  g_free(xvfb);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  gServer = pid;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void StopPrivateDisplay() {
  if (gServer <= 0) return;
  kill(gServer, SIGTERM);
  waitpid(gServer, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  StartPrivateDisplay();
  // GTK keeps a list of recently used files; let it write somewhere of the test's own.
  gchar* data = g_dir_make_tmp("nastro-ui-tests-XXXXXX", nullptr);
  if (data != nullptr) setenv("XDG_DATA_HOME", data, 1);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no X display for the window tests\n");
    StopPrivateDisplay();
    g_free(data);
    return 1;
  }
  const int result = RUN_ALL_TESTS();
  StopPrivateDisplay();
  if (data != nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    g_free(data);
  }
  return result;
}
