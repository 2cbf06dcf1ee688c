// nastro-run --check as a teacher's script sees it: a small class of programs
// against one case file, the printed lines, the gradebook and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/temp_dir.h"
#include "tests/support/run_process.h"

namespace nastro {
namespace {

using test::TTempDir;

using TResult = test::TRunResult;

// Runs nastro-run in `folder` (the fixtures by default), so that the programs are
// named as a teacher types them.
TResult RunNastro(const std::vector<std::string>& args,
                  const std::string& folder = NASTRO_CHECK_FIXTURES) {
  return test::RunProgram(NASTRO_RUN, args, {.Folder = folder});
}

const std::vector<std::string> kClass = {"anna.mdt", "bruno.mdt", "carla.mdt", "dario.mdt",
                                         "elena.mdt"};

std::vector<std::string> Args(std::vector<std::string> options,
                              const std::vector<std::string>& programs) {
  options.insert(options.end(), programs.begin(), programs.end());
  return options;
}

// anna and bruno are right; carla erases every 1 and halts on a blank tape; dario
// never moves off a 0 (a loop proven at its first step); elena's file is cut short.
const std::string kClassReport =
    "anna.mdt: 4/4\n"
    "bruno.mdt: 4/4\n"
    "carla.mdt: 2/4\n"
    "  riga 5: atteso 0 _ 0 1, ottenuto 0 _ 0 | fine dopo 5 passi\n"
    "  riga 6: atteso ciclo, ottenuto _ | fine dopo 1 passo\n"
    "dario.mdt: 2/4\n"
    "  riga 2: atteso 0 0 | fine, ottenuto ciclo (0 0 1 | cerca) dopo 1 passo\n"
    "  riga 5: atteso 0 _ 0 1, ottenuto ciclo (0 1 0 1 | cerca) dopo 1 passo\n"
    "elena.mdt: 0/4\n"
    "  Errore nel caricamento del programma.\n"
    "  Controlla che sia scritto rispettando le regole.\n";

TEST(CheckCommand, GradesAClass) {
  const TResult r = RunNastro(Args({"--check", "primo-uno.casi", "--max-steps", "1000"}, kClass));
  EXPECT_EQ(r.Out, kClassReport);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Status, 4);
  // The options may come anywhere, in either form; the order of the lines is the
  // order given. Without the loop check dario runs into the limit.
  const TResult again = RunNastro({"dario.mdt", "--max-steps=1000", "anna.mdt", "--no-loop-check",
                                   "--check=primo-uno.casi", "bruno.mdt"});
  EXPECT_EQ(again.Out,
            "dario.mdt: 2/4\n"
            "  riga 2: atteso 0 0 | fine, ottenuto limite (0 0 1 | cerca) dopo 1000 passi\n"
            "  riga 5: atteso 0 _ 0 1, ottenuto limite (0 1 0 1 | cerca) dopo 1000 passi\n"
            "anna.mdt: 4/4\n"
            "bruno.mdt: 4/4\n");
  EXPECT_EQ(again.Status, 4);
}

// --coverage: after each program's line the rules no case applied, as the program
// file writes them; none for a program whose every rule ran. The program's warnings follow.
TEST(CheckCommand, Coverage) {
  const TResult r = RunNastro({"--check", "primo-uno.casi", "--coverage", "fabio.mdt", "carla.mdt",
                               "elena.mdt", "anna.mdt"});
  EXPECT_EQ(r.Out,
            "fabio.mdt: 4/4\n"
            "  regole mai usate: (cerca,2,cerca,_,<) (salta,_,cerca,1,>)\n"
            "  avviso: lo stato «salta» (la regola 5) non si raggiunge mai: nessuna regola vi "
            "porta dallo stato iniziale «cerca»\n"
            "carla.mdt: 2/4\n"
            "  regole mai usate: nessuna\n"
            "  riga 5: atteso 0 _ 0 1, ottenuto 0 _ 0 | fine dopo 5 passi\n"
            "  riga 6: atteso ciclo, ottenuto _ | fine dopo 1 passo\n"
            "elena.mdt: 0/4\n"
            "  Errore nel caricamento del programma.\n"
            "  Controlla che sia scritto rispettando le regole.\n"
            "anna.mdt: 4/4\n"
            "  regole mai usate: nessuna\n");
  EXPECT_EQ(r.Status, 4);
  // Only the cases count: a case file that never reaches the blank rule leaves it unused.
  TTempDir dir;
  const std::string cases = dir.Write("uno.casi", "0 1 => 0 | fine\n");
  const TResult one = RunNastro({"--check", cases, "--coverage", "anna.mdt"});
  EXPECT_EQ(one.Out, "anna.mdt: 1/1\n  regole mai usate: (cerca,_,cerca,_,>)\n");
  EXPECT_EQ(one.Status, 0);
}

TEST(CheckCommand, AllPassedExitsZero) {
  const TResult r =
      RunNastro({"--check", "primo-uno.casi", "--max-steps", "1000", "anna.mdt", "bruno.mdt"});
  EXPECT_EQ(r.Out, "anna.mdt: 4/4\nbruno.mdt: 4/4\n");
  EXPECT_EQ(r.Status, 0);
}

TEST(CheckCommand, WritesTheGradebook) {
  TTempDir dir;
  // A name holding the separator and a quote is quoted as spreadsheets expect.
  const std::string odd = dir.File("rossi; \"anna\".mdt");
  std::filesystem::copy_file(NASTRO_CHECK_FIXTURES "/anna.mdt", odd);
  const TResult r = RunNastro({"--check", "primo-uno.casi", "--max-steps", "1000", "--csv",
                               dir.File("voti.csv"), "carla.mdt", "elena.mdt", odd, "dario.mdt"});
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "");
  const std::string quoted = "\"" + dir.File("rossi; \"\"anna\"\".mdt") + "\"";
  EXPECT_EQ(dir.Read("voti.csv"),
            "\xEF\xBB\xBF"
            "programma;riga;ingresso;atteso;ottenuto;stato;passi;esito;ok\n"
            "carla.mdt;2;0 0 1;0 0 | fine;0 0;fine;4;fermata;1\n"
            "carla.mdt;3;1;_ | fine;_;fine;2;fermata;1\n"
            "carla.mdt;5;0 1 0 1;0 _ 0 1;0 _ 0;fine;5;fermata;0\n"
            "carla.mdt;6;_;ciclo;_;fine;1;fermata;0\n"
            "elena.mdt;2;0 0 1;0 0 | fine;;;;errore;0\n"
            "elena.mdt;3;1;_ | fine;;;;errore;0\n"
            "elena.mdt;5;0 1 0 1;0 _ 0 1;;;;errore;0\n"
            "elena.mdt;6;_;ciclo;;;;errore;0\n" +
                quoted + ";2;0 0 1;0 0 | fine;0 0;fine;3;fermata;1\n" + quoted +
                ";3;1;_ | fine;_;fine;1;fermata;1\n" + quoted +
                ";5;0 1 0 1;0 _ 0 1;0 _ 0 1;fine;2;fermata;1\n" + quoted +
                ";6;_;ciclo;_;cerca;1000;limite;1\n"
                "dario.mdt;2;0 0 1;0 0 | fine;0 0 1;cerca;1;ciclo;0\n"
                "dario.mdt;3;1;_ | fine;_;fine;1;fermata;1\n"
                "dario.mdt;5;0 1 0 1;0 _ 0 1;0 1 0 1;cerca;1;ciclo;0\n"
                "dario.mdt;6;_;ciclo;_;cerca;1000;limite;1\n");
  // The gradebook is replaced whole, leaving no temporary file beside it.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"rossi; \"anna\".mdt", "voti.csv"}));
}

TEST(CheckCommand, BadCaseFileRunsNothing) {
  TTempDir dir;
  const std::string cases = dir.Write("rotto.casi", "# prova\n1 => 1\n1 1 -> 1 0\n");
  const TResult r = RunNastro({"--check", cases, "--csv", dir.File("voti.csv"), "anna.mdt"});
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "Il file di casi \"" + cases +
                       "\", riga 3: manca \"=>\" tra il nastro di ingresso e il risultato "
                       "atteso.\n");
  EXPECT_EQ(r.Status, 2);
  const TResult missing = RunNastro({"--check", dir.File("manca.casi"), "anna.mdt"});
  EXPECT_EQ(missing.Err, "Impossibile leggere il file \"" + dir.File("manca.casi") +
                             "\": file o cartella inesistente.\n");
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"rotto.casi"});
}

TEST(CheckCommand, UsageErrors) {
  const struct {
    std::vector<std::string> Args;
    std::string Problem;
  } table[] = {
      {{"--check", "primo-uno.casi"}, "manca almeno un file di programma da verificare"},
      {{"anna.mdt", "--check"}, "manca il valore di --check"},
      {{"--check=", "anna.mdt"}, "--check vuole il nome di un file"},
      {{"--check", "primo-uno.casi", "--check", "primo-uno.casi", "anna.mdt"},
       "--check si indica una volta sola"},
      {{"--check", "primo-uno.casi", "--tape-out", "x.dat", "anna.mdt"},
       "--tape-out non si usa con --check"},
      {{"--check", "primo-uno.casi", "--max-steps", "-1", "anna.mdt"},
       "--max-steps vuole un numero intero non negativo, non \"-1\""},
      {{"--check", "primo-uno.casi", "--csv", "anna.mdt"},
       "manca almeno un file di programma da verificare"},
      {{"--check", "primo-uno.casi", "--grade", "anna.mdt"}, "opzione sconosciuta: --grade"},
  };
  for (const auto& row : table) {
    const TResult r = RunNastro(row.Args);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(r.Err.starts_with("nastro-run: " + row.Problem + "\n\nUso: nastro-run")) << r.Err;
    EXPECT_EQ(r.Status, 2);
  }
  const TResult help = RunNastro({"--check", "primo-uno.casi", "--help"});
  EXPECT_NE(help.Out.find("--check CASI.casi"), std::string::npos);
  EXPECT_NE(help.Out.find("--coverage "), std::string::npos);
  EXPECT_EQ(help.Status, 0);
}

TEST(CheckCommand, GradebookThatCannotBeWritten) {
  TTempDir dir;
  const std::string csv = dir.File("manca/voti.csv");
  const TResult r = RunNastro({"--check", "primo-uno.casi", "--csv", csv, "anna.mdt"});
  EXPECT_EQ(r.Out, "anna.mdt: 4/4\n");
  EXPECT_TRUE(r.Err.starts_with("Impossibile ")) << r.Err;
  EXPECT_EQ(r.Status, 2);
}

}  // namespace
}  // namespace nastro
