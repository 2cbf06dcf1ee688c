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
    "    motivo: nessuna regola per lo stato fine e il simbolo _\n"
    "  riga 6: atteso ciclo, ottenuto _ | fine dopo 1 passo\n"
    "    motivo: nessuna regola per lo stato fine e il simbolo _\n"
    "dario.mdt: 2/4\n"
    "  riga 2: atteso 0 0 | fine, ottenuto ciclo (0 0 1 | cerca) dopo 1 passo\n"
    "    motivo: dal passo 0 ripete un ciclo di 1 passo\n"
    "  riga 5: atteso 0 _ 0 1, ottenuto ciclo (0 1 0 1 | cerca) dopo 1 passo\n"
    "    motivo: dal passo 0 ripete un ciclo di 1 passo\n"
    "elena.mdt: 0/4\n"
    "  Errore nel caricamento del programma.\n"
    "  Controlla che sia scritto rispettando le regole.\n"
    "  riga 2, colonna 18: atteso \")\" alla fine della regola, trovato la fine del file.\n";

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
            "    motivo: nessuna regola per lo stato fine e il simbolo _\n"
            "  riga 6: atteso ciclo, ottenuto _ | fine dopo 1 passo\n"
            "    motivo: nessuna regola per lo stato fine e il simbolo _\n"
            "elena.mdt: 0/4\n"
            "  Errore nel caricamento del programma.\n"
            "  Controlla che sia scritto rispettando le regole.\n"
            "  riga 2, colonna 18: atteso \")\" alla fine della regola, trovato la fine del file.\n"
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
  const std::string halt = ";nessuna regola per lo stato fine e il simbolo _;";
  const std::string loop = ";dal passo 0 ripete un ciclo di 1 passo;";
  const std::string elena =
      ";\"Errore nel caricamento del programma. Controlla che sia scritto rispettando le "
      "regole. riga 2, colonna 18: atteso \"\")\"\" alla fine della regola, trovato la fine del "
      "file.\";";
  // Expected tape and state apart, the reason, the points, and a summary row per program.
  EXPECT_EQ(dir.Read("voti.csv"),
            "\xEF\xBB\xBF"
            "programma;riga;ingresso;atteso;stato atteso;ottenuto;stato;passi;esito;motivo;punti;"
            "ok\n"
            "carla.mdt;2;0 0 1;0 0;fine;0 0;fine;4;fermata" +
                halt +
                "1;1\n"
                "carla.mdt;3;1;_;fine;_;fine;2;fermata" +
                halt +
                "1;1\n"
                "carla.mdt;5;0 1 0 1;0 _ 0 1;;0 _ 0;fine;5;fermata" +
                halt +
                "0;0\n"
                "carla.mdt;6;_;ciclo;;_;fine;1;fermata" +
                halt +
                "0;0\n"
                "carla.mdt;totale;;;;;;;superati 2 su 4, 2 su 4 punti;;2;2\n"
                "elena.mdt;2;0 0 1;0 0;fine;;;;errore" +
                elena +
                "0;0\n"
                "elena.mdt;3;1;_;fine;;;;errore" +
                elena +
                "0;0\n"
                "elena.mdt;5;0 1 0 1;0 _ 0 1;;;;;errore" +
                elena +
                "0;0\n"
                "elena.mdt;6;_;ciclo;;;;;errore" +
                elena +
                "0;0\n"
                "elena.mdt;totale;;;;;;;superati 0 su 4, 0 su 4 punti" +
                elena + "0;0\n" + quoted + ";2;0 0 1;0 0;fine;0 0;fine;3;fermata" + halt + "1;1\n" +
                quoted + ";3;1;_;fine;_;fine;1;fermata" + halt + "1;1\n" + quoted +
                ";5;0 1 0 1;0 _ 0 1;;0 _ 0 1;fine;2;fermata" + halt + "1;1\n" + quoted +
                ";6;_;ciclo;;_;cerca;1000;limite;;1;1\n" + quoted +
                ";totale;;;;;;;superati 4 su 4, 4 su 4 punti;;4;4\n"
                "dario.mdt;2;0 0 1;0 0;fine;0 0 1;cerca;1;ciclo" +
                loop +
                "0;0\n"
                "dario.mdt;3;1;_;fine;_;fine;1;fermata" +
                halt +
                "1;1\n"
                "dario.mdt;5;0 1 0 1;0 _ 0 1;;0 1 0 1;cerca;1;ciclo" +
                loop +
                "0;0\n"
                "dario.mdt;6;_;ciclo;;_;cerca;1000;limite;;1;1\n"
                "dario.mdt;totale;;;;;;;superati 2 su 4, 2 su 4 punti;;2;2\n");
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

// A gradebook named like one of the command's inputs, under any spelling (the same
// name, another path, a symbolic or a hard link), is refused before anything runs:
// nothing printed, every file as it was.
TEST(CheckCommand, GradebookOverAnInputIsRefused) {
  TTempDir dir;
  const std::string cases = dir.Write("corti.casi", "0 1 => 0 | fine\n");
  const std::string rossi = dir.Write("rossi.mdt", "(cerca,0,cerca,0,>)\n(cerca,1,fine,_,-)\n");
  const std::string bianchi = dir.Write("bianchi.mdt", "(cerca,0,fine,0,-)\n");
  std::filesystem::create_symlink(cases, dir.File("link.csv"));
  std::filesystem::create_hard_link(bianchi, dir.File("hard.csv"));
  const std::string before =
      dir.Read("corti.casi") + dir.Read("rossi.mdt") + dir.Read("bianchi.mdt");
  const struct {
    std::string Csv, Input;
  } table[] = {
      {cases, cases},
      {bianchi, bianchi},
      {dir.Path() + "/./rossi.mdt", rossi},
      {dir.File("link.csv"), cases},
      {dir.File("hard.csv"), bianchi},
  };
  for (const auto& row : table) {
    const TResult r = RunNastro({"--check", cases, "--csv", row.Csv, rossi, bianchi});
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "Il registro \"" + row.Csv + "\" è uno dei file di ingresso del comando (\"" +
                         row.Input + "\"): scegli un altro nome. Nessun file è stato scritto.\n");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(dir.Read("corti.casi") + dir.Read("rossi.mdt") + dir.Read("bianchi.mdt"), before);
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bianchi.mdt", "corti.casi", "hard.csv",
                                                     "link.csv", "rossi.mdt"}));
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

namespace nastro {
namespace {

using test::TTempDir;

// Points per case, the teacher's own solution as the expected result, the symbols
// no rule knows, an empty program, and long tapes kept short on every line.
TEST(CheckCommand, PointsReferenceWarningsAndShortLines) {
  TTempDir dir;
  // Unary addition: the solution, and a student who forgets to erase the last 1.
  dir.Write("soluzione.mdt",
            "(q0,1,q0,1,>)\n(q0,+,q1,1,>)\n(q1,1,q1,1,>)\n(q1,_,q2,_,<)\n(q2,1,fine,_,-)\n");
  const std::string rossi = dir.Write("rossi.mdt", "(q0,1,q0,1,>)\n(q0,+,fine,1,-)\n");
  const std::string vuoto = dir.Write("vuoto.mdt", "\n");
  std::string ones;
  for (int i = 0; i < 12000; ++i) ones += "1 ";
  const std::string cases = dir.Write("somma.casi",
                                      "riferimento: soluzione.mdt\n"
                                      "1 + 1          # il risultato viene dalla soluzione\n"
                                      "punti 2\n"
                                      "111 + 11 => 1 1 1 1 1 | fine\n" +
                                          ones + "+ 1 => 1 1 | fine\n");
  const TResult r = RunNastro({"--check", cases, rossi, vuoto}, dir.Path());
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out,
            rossi + ": 0/3, 0/5 punti\n" +
                "  attenzione: riga 4: il simbolo \"111\" non è letto né scritto da nessuna regola "
                "(forse \"1 1 1\": celle separate da spazi)\n"
                "  attenzione: riga 4: il simbolo \"11\" non è letto né scritto da nessuna regola "
                "(forse \"1 1\": celle separate da spazi)\n"
                "  riga 2: atteso 1 1, ottenuto 1 1 1 | fine dopo 2 passi\n"
                "    motivo: nessuna regola per lo stato fine e il simbolo 1\n"
                "  riga 4: atteso 1 1 1 1 1 | fine, ottenuto 111 + 11 | q0 dopo 0 passi\n"
                "    motivo: nessuna regola per lo stato q0 e il simbolo 111\n"
                "  riga 5: atteso 1 1 | fine, ottenuto 1\u00D712002 | fine dopo 12001 passi\n"
                "    motivo: nessuna regola per lo stato fine e il simbolo 1\n" +
                vuoto + ": 0/3, 0/5 punti\n  Il programma non ha regole.\n");
  for (size_t at = 0, end; at < r.Out.size(); at = end + 1) {
    end = r.Out.find('\n', at);
    EXPECT_LT(end - at, 200u) << r.Out.substr(at, end - at);
  }
  // "11" expected where the program leaves "1 1": the same digits in other cells, said so.
  dir.Write("undici.casi", "1 + 1 => 11 | q2\n");
  const TResult split =
      RunNastro({"--check", dir.File("undici.casi"), dir.File("soluzione.mdt")}, dir.Path());
  EXPECT_EQ(split.Out,
            dir.File("soluzione.mdt") +
                ": 0/1\n"
                "  riga 1: atteso 11 | q2, ottenuto 1 1 | fine dopo 5 passi\n"
                "    motivo: nessuna regola per lo stato fine e il simbolo _\n"
                "    nota: gli stessi caratteri divisi in celle diverse (\"11\" è una cella "
                "sola, \"1 1\" sono due)\n");
  // A reference that does not load stops everything, naming it.
  dir.Write("rotto.casi", "riferimento: manca.mdt\n1\n");
  const TResult broken = RunNastro({"--check", dir.File("rotto.casi"), rossi}, dir.Path());
  EXPECT_EQ(broken.Status, 2);
  EXPECT_EQ(broken.Out, "");
  EXPECT_TRUE(broken.Err.starts_with("Il programma di riferimento \"" + dir.File("manca.mdt") +
                                     "\" (riga 1) non si carica:\nImpossibile leggere"))
      << broken.Err;
}

// A folder as a course platform downloads it: one subfolder per student, each
// program reported with its path, sorted; feedback for each student; a feedback
// file that would replace an input is refused before anything runs.
TEST(CheckCommand, FolderOfSubmissionsAndFeedback) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("consegne/rossi_mario"));
  std::filesystem::create_directories(dir.File("consegne/bianchi_anna/vecchio"));
  std::filesystem::copy_file(NASTRO_CHECK_FIXTURES "/carla.mdt",
                             dir.File("consegne/rossi_mario/esercizio.mdt"));
  std::filesystem::copy_file(NASTRO_CHECK_FIXTURES "/anna.mdt",
                             dir.File("consegne/bianchi_anna/esercizio.mdt"));
  std::filesystem::copy_file(NASTRO_CHECK_FIXTURES "/elena.mdt",
                             dir.File("consegne/bianchi_anna/vecchio/prova.mdt"));
  dir.Write("consegne/rossi_mario/note.txt", "non è un programma\n");
  std::filesystem::copy_file(NASTRO_CHECK_FIXTURES "/primo-uno.casi", dir.File("primo.casi"));
  const TResult r = RunNastro(
      {"--check", "primo.casi", "--max-steps", "1000", "--feedback", "commenti", "consegne"},
      dir.Path());
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(
      r.Out.starts_with("consegne/bianchi_anna/esercizio.mdt: 4/4\n"
                        "consegne/bianchi_anna/vecchio/prova.mdt: 0/4\n"))
      << r.Out;
  EXPECT_NE(r.Out.find("\nconsegne/rossi_mario/esercizio.mdt: 2/4\n"), std::string::npos);
  EXPECT_EQ(dir.Read("commenti/consegne_rossi_mario_esercizio.txt"),
            "Programma: consegne/rossi_mario/esercizio.mdt\n"
            "Casi superati: 2 su 4\n"
            "\n"
            "Casi sbagliati:\n"
            "\n"
            "- riga 5 del file di casi\n"
            "  ingresso: 0 1 0 1\n"
            "  atteso:   0 _ 0 1\n"
            "  ottenuto: 0 _ 0 | fine dopo 5 passi\n"
            "  motivo:   nessuna regola per lo stato fine e il simbolo _\n"
            "\n"
            "- riga 6 del file di casi\n"
            "  ingresso: _\n"
            "  atteso:   ciclo\n"
            "  ottenuto: _ | fine dopo 1 passo\n"
            "  motivo:   nessuna regola per lo stato fine e il simbolo _\n");
  EXPECT_EQ(dir.Read("commenti/consegne_bianchi_anna_esercizio.txt"),
            "Programma: consegne/bianchi_anna/esercizio.mdt\nCasi superati: 4 su 4\n\n"
            "Tutti i casi sono superati.\n");
  EXPECT_TRUE(dir.Read("commenti/consegne_bianchi_anna_vecchio_prova.txt")
                  .starts_with("Programma: consegne/bianchi_anna/vecchio/prova.mdt\n\n"
                               "Il programma non è stato verificato:\n"
                               "  Errore nel caricamento del programma.\n"));
  // A feedback file that is one of the inputs (here the case file) is refused before
  // anything runs.
  std::filesystem::create_directories(dir.File("commenti2"));
  std::filesystem::copy_file(dir.File("primo.casi"), dir.File("commenti2/carla.txt"));
  std::filesystem::copy_file(NASTRO_CHECK_FIXTURES "/carla.mdt", dir.File("carla.mdt"));
  const std::string before = dir.Read("commenti2/carla.txt");
  const TResult clash = RunNastro(
      {"--check", "commenti2/carla.txt", "--feedback", "commenti2", "carla.mdt"}, dir.Path());
  EXPECT_EQ(clash.Status, 2);
  EXPECT_EQ(clash.Out, "");
  EXPECT_EQ(clash.Err,
            "Il file di commento \"commenti2/carla.txt\" è uno dei file di ingresso del comando "
            "(\"commenti2/carla.txt\"): scegli un altro nome. Nessun file è stato scritto.\n");
  EXPECT_EQ(dir.Read("commenti2/carla.txt"), before);
}

// A case that runs for ever without repeating itself ends at the time limit, named
// as such; the others are untouched.
TEST(CheckCommand, TimeLimit) {
  TTempDir dir;
  // Counts in binary to the right for ever: no configuration repeats.
  const std::string counter =
      dir.Write("conta.mdt",
                "(su,_,torna,1,<)\n(su,0,torna,1,<)\n(su,1,su,0,>)\n"
                "(torna,0,torna,0,<)\n(torna,1,torna,1,<)\n(torna,_,su,_,>)\n"
                "(fine,x,fine,x,-)\n");
  const std::string cases = dir.Write("c.casi", "x => x\n_ => 1\n");
  const TResult r =
      RunNastro({"--check", cases, "--max-steps", "0", "--time-limit", "0.2", counter});
  EXPECT_EQ(r.Status, 4);
  EXPECT_TRUE(r.Out.starts_with(counter + ": 1/2\n")) << r.Out;
  EXPECT_NE(r.Out.find("  riga 2: atteso 1, ottenuto limite di tempo ("), std::string::npos)
      << r.Out;
  for (const char* bad : {"0", "-1", "abc", "90000"}) {
    const TResult b = RunNastro({"--check", cases, "--time-limit", bad, counter});
    EXPECT_EQ(b.Status, 2);
    EXPECT_TRUE(b.Err.starts_with("nastro-run: --time-limit vuole un numero di secondi")) << b.Err;
  }
}

// --compare: every input up to the length, shorter first; the first that differs is
// printed with both results.
TEST(CompareCommand, FirstCounterexample) {
  TTempDir dir;
  // Binary complement, then a student who forgets the 0s and one who loops on a blank.
  const std::string reference =
      dir.Write("inverti.mdt", "(q,0,q,1,>)\n(q,1,q,0,>)\n(q,_,fine,_,-)\n");
  const std::string same = dir.Write("uguale.mdt", "(a,1,a,0,>)\n(a,0,a,1,>)\n(a,_,stop,_,<)\n");
  const std::string wrong = dir.Write("sbaglia.mdt", "(q,1,q,0,>)\n(q,0,q,0,>)\n(q,_,fine,_,-)\n");
  const std::string loops = dir.Write("gira.mdt", "(q,0,q,1,>)\n(q,1,q,0,>)\n(q,_,q,_,-)\n");
  const TResult r = RunNastro({"--compare", reference, "--max-length", "3", same, wrong, loops});
  EXPECT_EQ(r.Status, 4);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, same + ": uguale al riferimento su tutti i 14 ingressi\n" + wrong +
                       ": diverso su \"0\": atteso 1 | fine, ottenuto 0 | fine\n" + loops +
                       ": diverso su \"0\": atteso 1 | fine, ottenuto ciclo (1 | q)\n");
  // With the states compared, the student who halts elsewhere differs at once.
  const TResult states = RunNastro({"--compare", reference, "--states", same});
  EXPECT_EQ(states.Out, same + ": diverso su \"0\": atteso 1 | fine, ottenuto 1 | stop\n");
  // The alphabet as given, in its order: "1" first, where this student is right.
  const TResult alphabet =
      RunNastro({"--compare", reference, "--alphabet", "1 0", "--max-length", "2", wrong});
  EXPECT_EQ(alphabet.Out, wrong + ": diverso su \"0\": atteso 1 | fine, ottenuto 0 | fine\n");
  const TResult ones = RunNastro({"--compare", reference, "--alphabet", "1", wrong});
  EXPECT_EQ(ones.Out, wrong + ": uguale al riferimento su tutti i 8 ingressi\n");
  const TResult ok = RunNastro({"--compare", reference, same});
  EXPECT_EQ(ok.Out, same + ": uguale al riferimento su tutti i 510 ingressi\n");
  EXPECT_EQ(ok.Status, 0);
  const TResult bad = RunNastro({"--compare", dir.Write("rotto.mdt", "(q,0\n"), same});
  EXPECT_EQ(bad.Status, 2);
  EXPECT_TRUE(bad.Err.starts_with("Il programma di riferimento non si carica.\n")) << bad.Err;
  const TResult many = RunNastro({"--compare", reference, "--max-length", "40", same});
  EXPECT_EQ(many.Status, 2);
  EXPECT_TRUE(many.Err.starts_with("nastro-run: troppi ingressi da provare")) << many.Err;
}

}  // namespace
}  // namespace nastro

namespace nastro {
namespace {

// Out of memory anywhere in --check is an Italian message and status 2, naming the
// program or the case file; never an abort, whatever the limit.
TEST(CheckCommand, UnderMemoryLimits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
#endif
  test::TTempDir dir;
  std::vector<std::string> args = {"--check", dir.File("classe.casi")};
  {
    std::string cases;
    for (int i = 0; i < 300; ++i) {
      for (int k = 0; k < 5 + (i * 37) % 2000; ++k) cases += (i + k) % 3 ? "1 " : "0 ";
      cases += "=> *\n";
    }
    dir.Write("classe.casi", cases);
  }
  for (int p = 0; p < 12; ++p)
    args.push_back(
        dir.Write("p" + std::to_string(p) + ".mdt", "(q,0,q,1,>)\n(q,1,q,0,>)\n(q,_,fine,_,-)\n"));
  for (rlim_t mb : {40, 60, 70, 80, 100, 140}) {
    const test::TRunResult r = test::RunProgram(NASTRO_RUN, args, {.AddressSpace = mb << 20});
    EXPECT_TRUE(r.Status == 0 || r.Status == 2) << mb << " MB: " << r.Status << " " << r.Err;
    if (r.Status == 2) {
      EXPECT_TRUE(r.Err.starts_with("Memoria insufficiente") ||
                  r.Err.starts_with("Impossibile leggere il file \"" + args[1] + "\""))
          << mb << " MB: " << r.Err;
    }
  }
}

}  // namespace
}  // namespace nastro

namespace nastro {
namespace {

// The two exercises of the course example graded as the README's walk-through does:
// the score lines, the gradebook's summary rows and the counterexamples.
TEST(CheckCommand, CourseExampleEndToEnd) {
  test::TTempDir dir;
  auto scores = [](const std::string& out) {
    std::string lines;
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
      end = out.find('\n', at);
      if (out[at] != ' ') lines += out.substr(at, end - at + 1);
    }
    return lines;
  };
  const TResult somma = RunNastro({"--check", "somma/somma.casi", "--csv", dir.File("somma.csv"),
                                   "--feedback", dir.File("commenti"), "somma/consegne"},
                                  NASTRO_COURSE);
  EXPECT_EQ(somma.Status, 4);
  EXPECT_EQ(scores(somma.Out),
            "somma/consegne/Bianchi_Anna_1021/somma.mdt: 16/16, 21/21 punti\n"
            "somma/consegne/Neri_Sara_1052/somma.mdt: 13/16, 15/21 punti\n"
            "somma/consegne/Rossi_Marco_1034/somma.mdt: 0/16, 0/21 punti\n"
            "somma/consegne/Verdi_Luca_1047/somma.mdt: 0/16, 0/21 punti\n");
  EXPECT_NE(somma.Out.find("  riga 1, colonna 18: atteso il movimento (>, < oppure -), trovato "
                           "\"R\".\n"),
            std::string::npos);
  EXPECT_NE(dir.Read("somma.csv")
                .find("somma/consegne/Neri_Sara_1052/somma.mdt;totale;;;;;;;superati 13 su 16, 15 "
                      "su 21 punti;;15;13\n"),
            std::string::npos);
  EXPECT_EQ(dir.Entries().size(), 2u);
  const TResult palindromi =
      RunNastro({"--check", "palindromi/palindromi.casi", "palindromi/consegne"}, NASTRO_COURSE);
  EXPECT_EQ(scores(palindromi.Out),
            "palindromi/consegne/Bianchi_Anna_1021/palindromi.mdt: 18/18, 22/22 punti\n"
            "palindromi/consegne/Neri_Sara_1052/palindromi.mdt: 18/18, 22/22 punti\n"
            "palindromi/consegne/Rossi_Marco_1034/palindromi.mdt: 13/18, 16/22 punti\n"
            "palindromi/consegne/Verdi_Luca_1047/palindromi.mdt: 13/18, 16/22 punti\n");
  const TResult compare = RunNastro(
      {"--compare", "palindromi/soluzione-palindromi.mdt", "--states", "palindromi/consegne"},
      NASTRO_COURSE);
  EXPECT_EQ(compare.Out,
            "palindromi/consegne/Bianchi_Anna_1021/palindromi.mdt: uguale al riferimento su tutti "
            "i 510 ingressi\n"
            "palindromi/consegne/Neri_Sara_1052/palindromi.mdt: uguale al riferimento su tutti i "
            "510 ingressi\n"
            "palindromi/consegne/Rossi_Marco_1034/palindromi.mdt: diverso su \"a\": atteso _ | si, "
            "ottenuto _ | verificaA\n"
            "palindromi/consegne/Verdi_Luca_1047/palindromi.mdt: diverso su \"a a\": atteso _ | "
            "si, ottenuto ciclo (_ | inizio)\n");
  EXPECT_EQ(compare.Status, 4);
}

}  // namespace
}  // namespace nastro
