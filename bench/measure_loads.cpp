// Peak resident memory and time of nastro-run loading large tape and program files
// of 1, 20 and 100 MB, each run in a child process whose ru_maxrss the kernel keeps;
// and of the window's session loading the same programs (the grid's rows and the
// machine's rules), in a child of its own.
//
//   build/bench/measure_loads build/app/nastro-run [another/nastro-run ...]
//
// Every runner given is measured on the same files, so that two builds compare
// side by side. The machine then makes one step at most: the figures are the load's.
// The bound every load keeps: 8 times the file's size and 64 MB.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/session.h"

namespace {

struct TFile {
  std::string Kind;
  int Mb;
  std::string Path;
};

// Repeats `piece(i)` until the text holds `bytes` bytes.
template <class Piece>
void WriteFile(const std::string& path, size_t bytes, Piece&& piece) {
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  size_t written = 0;
  for (size_t i = 0; written < bytes; ++i) {
    chunk += piece(i);
    if (chunk.size() >= (1 << 16) || written + chunk.size() >= bytes) {
      out << chunk;
      written += chunk.size();
      chunk.clear();
    }
  }
}

struct TResult {
  double PeakMb = 0;
  double Seconds = 0;
  int Status = -1;
};

// `work` in a child process, whose exit status it gives.
template <class Work>
TResult InChild(Work&& work) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  TResult result;
  result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.PeakMb = usage.ru_maxrss / 1024.0;
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TResult Run(const std::string& runner, const std::vector<std::string>& args) {
  return InChild([&] {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) return 126;
    std::vector<char*> argv{const_cast<char*>(runner.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(runner.c_str(), argv.data());
    return 127;
  });
}

// The window's load of a program: the session, as "Carica programma" uses it.
TResult LoadInSession(const std::string& path) {
  return InChild([&] {
    nastro::TSession session;
    return session.LoadProgram(path) ? 0 : 1;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Uso: %s NASTRO-RUN [NASTRO-RUN ...]\n", argv[0]);
    return 2;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "nastro-loads-XXXXXX").string();
  const std::string folder = ::mkdtemp(pattern.data());
  const std::string small = folder + "/small.mdt";
  std::ofstream(small) << "(q0,1,q0,1,>)\n";

  std::vector<TFile> files;
  for (const int mb : {1, 20, 100}) {
    const size_t bytes = size_t(mb) << 20;
    const std::string tag = std::to_string(mb);
    files.push_back({"nastro di spazi", mb, folder + "/blank" + tag + ".dat"});
    WriteFile(files.back().Path, bytes, [](size_t) { return std::string("_ "); });
    files.push_back({"nastro di parole", mb, folder + "/words" + tag + ".dat"});
    WriteFile(files.back().Path, bytes, [](size_t i) {
      static const char* const kSymbols[] = {"0", "1", "_", "a", "b", "x", "10", "-", ">", "abc"};
      return std::string(kSymbols[(i * 7 + i / 13) % 10]) + (i % 20 == 19 ? "\n" : " ");
    });
    files.push_back({"programma", mb, folder + "/program" + tag + ".mdt"});
    WriteFile(files.back().Path, bytes, [](size_t i) {
      return "(q" + std::to_string(i % 1000) + "," + "01_x"[i % 4] + ",q" +
             std::to_string((i * 7 + 1) % 1000) + "," + "10x_"[i % 4] + "," + "<>-"[i % 3] + ")\n";
    });
  }

  std::printf("%-18s %5s  %-40s %9s %8s %6s\n", "file", "MB", "runner", "picco MB", "secondi",
              "uscita");
  for (const TFile& file : files) {
    for (int r = 1; r < argc; ++r) {
      const bool tape = file.Path.ends_with(".dat");
      const std::vector<std::string> args =
          tape ? std::vector<std::string>{"--max-steps", "1", small, file.Path}
               : std::vector<std::string>{"--max-steps", "1", file.Path};
      const TResult result = Run(argv[r], args);
      std::printf("%-18s %5d  %-40s %9.1f %8.2f %6d\n", file.Kind.c_str(), file.Mb, argv[r],
                  result.PeakMb, result.Seconds, result.Status);
      std::fflush(stdout);
    }
    if (file.Path.ends_with(".mdt")) {
      const TResult result = LoadInSession(file.Path);
      std::printf("%-18s %5d  %-40s %9.1f %8.2f %6d\n", file.Kind.c_str(), file.Mb,
                  "(sessione della finestra)", result.PeakMb, result.Seconds, result.Status);
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
