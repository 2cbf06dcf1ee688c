// nastro-run as a script sees it: its five output lines (and the reason of a halt or
// a loop), its messages and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/files/temp_dir.h"
#include "tests/support/run_process.h"

namespace nastro {
namespace {

using test::TTempDir;

using TResult = test::TRunResult;

std::string Fixture(const std::string& name) {
  return NASTRO_RUNNER_FIXTURES "/" + name;
}

TResult RunNastro(const std::vector<std::string>& args) {
  return test::RunProgram(NASTRO_RUN, args);
}

std::string Lines(const std::string& state, long steps, const std::string& outcome, long head,
                  const std::string& cells) {
  return "stato: " + state + "\npassi: " + std::to_string(steps) + "\nesito: " + outcome +
         "\ntestina: " + std::to_string(head) + "\nnastro: " + cells + "\n";
}

std::string Lines(const std::string& state, long steps, bool halted, long head,
                  const std::string& cells) {
  return Lines(state, steps, std::string(halted ? "fermata" : "limite"), head, cells);
}

// A halt: the five lines, then the state and the symbol that have no rule.
std::string Halted(const std::string& state, long steps, long head, const std::string& cells,
                   const std::string& symbol) {
  return Lines(state, steps, true, head, cells) + "motivo: nessuna regola per lo stato " + state +
         " e il simbolo " + symbol + "\n";
}

TEST(Runner, RunsToTheEnd) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Out;
    int Status;
  };
  const TCase cases[] = {
      {{Fixture("increment.mdt"), Fixture("increment.dat")}, Halted("h", 8, 1, "1 1 0 0 ", "1"), 0},
      // The carry runs past cell 0 onto the last cell of the circular tape.
      {{Fixture("increment.mdt"), Fixture("all-ones.dat")},
       Halted("h", 6, 99998, "1 0 0 ", "1"),
       0},
      {{Fixture("unary-add.mdt"), Fixture("unary-add.dat")},
       Halted("h", 8, 5, "1 1 1 1 1 ", "_"),
       0},
      // No tape file: a blank tape.
      {{Fixture("write-x.mdt")}, Halted("h", 1, 1, "x ", "_"), 0},
      // No rule at all: no state, nothing applied, nothing after "nastro: ".
      {{Fixture("empty.mdt")}, Halted("", 0, 0, "", "_"), 0},
  };
  for (const TCase& c : cases) {
    const TResult r = RunNastro(c.Args);
    EXPECT_EQ(r.Out, c.Out) << c.Args[0];
    EXPECT_EQ(r.Err, "") << c.Args[0];
    EXPECT_EQ(r.Status, c.Status) << c.Args[0];
  }
}

TEST(Runner, StepLimit) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Out;
    int Status;
  };
  const std::string program = Fixture("increment.mdt"), tape = Fixture("increment.dat");
  const TCase cases[] = {
      {{"--max-steps", "3", program, tape}, Lines("r", 3, false, 3, "1 0 1 1 "), 1},
      {{program, "--max-steps=3", tape}, Lines("r", 3, false, 3, "1 0 1 1 "), 1},
      // Stopped by the limit exactly where no rule matches any more: that is a halt.
      {{"--max-steps", "8", program, tape}, Halted("h", 8, 1, "1 1 0 0 ", "1"), 0},
      {{"--max-steps", "0", program, tape}, Halted("h", 8, 1, "1 1 0 0 ", "1"), 0},
      // Without the loop check a machine that never halts stops at the default of
      // 100,000,000 steps.
      {{"--no-loop-check", Fixture("loop.mdt")}, Lines("s", 100000000, false, 0, ""), 1},
      // A loop longer than the limit lets the check prove (99,999 steps) is a limit; the
      // head went round the circular tape on the way.
      {{"--max-steps", "100000", Fixture("sweep-forever.mdt")},
       Lines("s", 100000, false, 1, "") + "avviso: la testina ha fatto il giro del nastro\n",
       1},
  };
  for (const TCase& c : cases) {
    const TResult r = RunNastro(c.Args);
    EXPECT_EQ(r.Out, c.Out) << c.Args[0] << c.Args[1];
    EXPECT_EQ(r.Status, c.Status) << c.Args[0] << c.Args[1];
  }
}

// A proven endless loop: "passi" is the step at which the repetition was seen, the
// sixth line says from which step the machine repeats how many steps.
TEST(Runner, EndlessLoops) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Out;
  };
  const TCase cases[] = {
      // Stays on one cell in one state: configuration 0 comes back after 1 step.
      {{Fixture("loop.mdt")},
       Lines("s", 1, std::string("ciclo"), 0, "") +
           "motivo: dal passo 0 ripete un ciclo di 1 passo\n"},
      // Writes x, then goes back and forth between cells 1 and 2 from step 2 on.
      {{Fixture("ping-pong.mdt")},
       Lines("d", 5, std::string("ciclo"), 1, "x ") +
           "motivo: dal passo 2 ripete un ciclo di 2 passi\n"},
      // Round the blank circular tape: 99,999 steps, seen again after 131,071 + 99,999.
      {{Fixture("sweep-forever.mdt")},
       Lines("s", 231070, std::string("ciclo"), 31072, "") +
           "motivo: dal passo 0 ripete un ciclo di 99999 passi\n"
           "avviso: la testina ha fatto il giro del nastro\n"},
      {{"--max-steps", "231070", Fixture("sweep-forever.mdt")},
       Lines("s", 231070, std::string("ciclo"), 31072, "") +
           "motivo: dal passo 0 ripete un ciclo di 99999 passi\n"
           "avviso: la testina ha fatto il giro del nastro\n"},
  };
  for (const TCase& c : cases) {
    const TResult r = RunNastro(c.Args);
    EXPECT_EQ(r.Out, c.Out) << c.Args.back();
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Status, 3) << c.Args.back();
  }
}

// After the run, a line for each thing in the program a student should know: a rule that never
// applies, a state that no rule reaches from the first rule's state.
TEST(Runner, WarningsFollowTheRun) {
  const TResult r = RunNastro({Fixture("warnings.mdt")});
  EXPECT_EQ(r.Out, Halted("h", 2, 1, "1 ", "_") +
                       "avviso: la regola 2 non si applica mai: la regola 1, prima, ha lo stesso "
                       "stato «a» e lo stesso simbolo «_»\n"
                       "avviso: lo stato «z» (la regola 4) non si raggiunge mai: nessuna regola "
                       "vi porta dallo stato iniziale «a»\n");
  EXPECT_EQ(r.Status, 0);
}

// --storia: the run prints its lines as always and writes the tape's history as a PNG; a
// value that is missing, not a .png, or given to a command that makes no run is refused.
TEST(Runner, StoriaWritesThePictureBesideTheRun) {
  TTempDir dir;
  const std::string png = dir.File("storia.png");
  const TResult r =
      RunNastro({"--storia", png, Fixture("increment.mdt"), Fixture("increment.dat")});
  EXPECT_EQ(r.Out, Halted("h", 8, 1, "1 1 0 0 ", "1"));
  EXPECT_EQ(r.Status, 0);
  std::ifstream in(png, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  const TResult same =
      RunNastro({Fixture("increment.mdt"), "--storia=" + png, Fixture("increment.dat")});
  EXPECT_EQ(same.Out, r.Out);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {Fixture("increment.mdt"), "--storia"},
           {"--storia", dir.File("storia.svg"), Fixture("increment.mdt")},
           {"--storia=", Fixture("increment.mdt")},
           {"--storia", png, "--check", "x.casi", Fixture("increment.mdt")},
           {"--storia", png, "--diagram", dir.File("d.svg"), Fixture("increment.mdt")}}) {
    const TResult bad = RunNastro(args);
    EXPECT_EQ(bad.Status, 2) << args[1];
    EXPECT_NE(bad.Err.find("storia"), std::string::npos) << bad.Err;
  }
  // A file that cannot be written: the run's lines, then why, and status 2.
  const TResult unwritable =
      RunNastro({"--storia", dir.File("no/such.png"), Fixture("increment.mdt")});
  EXPECT_EQ(unwritable.Status, 2);
  EXPECT_NE(unwritable.Err.find("no/such.png"), std::string::npos);
}

// Pictures are drawn by nastro-run-pictures, found beside nastro-run or where it is
// installed: without it, runs still work and pictures say what is missing.
TEST(Runner, PicturesWithoutTheirRunner) {
  TTempDir dir;
  const std::string lone = dir.File("nastro-run");
  std::filesystem::copy_file(NASTRO_RUN, lone);
  const TResult run = test::RunProgram(lone, {Fixture("increment.mdt"), Fixture("increment.dat")});
  EXPECT_EQ(run.Out, Halted("h", 8, 1, "1 1 0 0 ", "1"));
  EXPECT_EQ(run.Status, 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--diagram", dir.File("d.svg"), Fixture("increment.mdt")},
           {"--storia", dir.File("s.png"), Fixture("increment.mdt")}}) {
    const TResult r = test::RunProgram(lone, args);
    EXPECT_EQ(r.Status, 2) << args[0];
    EXPECT_EQ(r.Out, "") << args[0];
    EXPECT_NE(r.Err.find("manca nastro-run-pictures"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(args[1])) << args[0];
  }
}

TEST(Runner, TapeOutWritesTheFinalWorkTape) {
  TTempDir dir;
  const struct {
    std::string Program, Tape, Written;
  } cases[] = {
      {"increment.mdt", "increment.dat", "1 1 0 0 \n"},
      {"empty.mdt", "", "_ \n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--tape-out", dir.File("out.dat"), Fixture(c.Program)};
    if (!c.Tape.empty()) args.push_back(Fixture(c.Tape));
    EXPECT_EQ(RunNastro(args).Status, 0);
    EXPECT_EQ(dir.Read("out.dat"), c.Written);
  }
}

TEST(Runner, FileAndGrammarErrors) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;
    std::string Out;
  };
  const std::string missing = dir.File("missing.mdt");
  const TCase cases[] = {
      // The seed's message, then where the file stops fitting and why.
      {{Fixture("sign-state.mdt")},
       "Errore nel caricamento del programma.\nControlla che sia scritto rispettando le regole.\n"
       "riga 2, colonna 7: atteso il nuovo stato, una parola di lettere e cifre, trovato \"*\".\n",
       ""},
      {{Fixture("increment.mdt"), Fixture("stray.dat")},
       "Errore nel caricamento del nastro.\nControlla che sia scritto rispettando le regole.\n"
       "riga 1, colonna 5: trovato \"è\", che non può stare in un nastro (usa parole di lettere e "
       "cifre, segni, e \"_\" per una cella vuota).\n",
       ""},
      {{missing},
       "Impossibile leggere il file \"" + missing + "\": file o cartella inesistente.\n",
       ""},
      // The run itself went well: its lines are printed before the failing write.
      {{"--tape-out", dir.File("folder"), Fixture("write-x.mdt")},
       "Impossibile scrivere il file \"" + dir.File("folder") + "\": è una cartella.\n",
       Halted("h", 1, 1, "x ", "_")},
  };
  for (const TCase& c : cases) {
    const TResult r = RunNastro(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Err;
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Out, c.Out);
  }
}

TEST(Runner, UsageErrors) {
  const std::string program = Fixture("increment.mdt");
  const std::vector<std::string> cases[] = {
      {},
      {"--speed", "3", program},
      {"--max-steps", "abc", program},
      {"--max-steps", "-1", program},
      {"--max-steps", "12x", program},
      {program, "--max-steps"},
      {program, "a.dat", "b.dat"},
      {"--no-loop-check=1", program},
  };
  for (const auto& args : cases) {
    const TResult r = RunNastro(args);
    EXPECT_EQ(r.Status, 2) << testing::PrintToString(args);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(r.Err.starts_with("nastro-run: ")) << r.Err;
    EXPECT_NE(r.Err.find("Uso: nastro-run [--max-steps N] [--no-loop-check] [--tape-out FILE] "
                         "PROGRAMMA.mdt"),
              std::string::npos);
  }
  const TResult help = RunNastro({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(help.Out.starts_with("Uso: nastro-run")) << help.Out;
}

// Out of memory and files that are not regular: messages naming the file, status 2.
TEST(Runner, OutOfMemoryAndSpecialFiles) {
  TTempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe.dat").c_str(), 0644), 0);
  // Standard output is written to directly; a named pipe is refused at once.
  const TResult out = RunNastro({"--tape-out", "/dev/stdout", Fixture("write-x.mdt")});
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Out, Halted("h", 1, 1, "x ", "_") + "x \n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Fixture("write-x.mdt"), dir.File("pipe.dat")},
        std::vector<std::string>{"--tape-out", dir.File("pipe.dat"), Fixture("write-x.mdt")}}) {
    const TResult r = RunNastro(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("il file \"" + dir.File("pipe.dat") + "\": non è un file normale.\n"),
              std::string::npos)
        << r.Err;
  }

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
#endif
  // Three million rules (51 MB of text, some 120 MB of rules) under an address space of 128 MB.
  const std::string big = dir.File("big.mdt");
  {
    std::ofstream text(big);
    for (int i = 0; i < 3000000; ++i) text << "(q" << i % 100 << ",1,q" << i % 7 << ",0,>)\n";
  }
  const TResult r = test::RunProgram(NASTRO_RUN, {big}, {.AddressSpace = 128 << 20});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "Impossibile leggere il file \"" + big + "\": memoria insufficiente.\n");
}

}  // namespace
}  // namespace nastro
