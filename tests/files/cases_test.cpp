// The case-file grammar: which lines are cases, what each one expects, and the
// message for a line that does not fit.
#include "files/cases.h"

#include <gtest/gtest.h>

#include "core/machine.h"
#include "files/errors.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

using test::TTempDir;
using TSymbols = std::vector<std::string>;

TCase Case(TSymbols input, TCaseExpect expect, std::string tape,
           std::optional<std::string> state = {}) {
  return TCase{1, std::move(input), expect, std::move(tape), std::move(state)};
}

// The message for a text, or "" when it is accepted.
std::string Refusal(std::string_view text) {
  try {
    ParseCasesText(text, "classe.casi");
  } catch (const TNastroError& e) {
    return e.what();
  }
  return "";
}

TEST(CaseGrammar, AcceptedLines) {
  const struct {
    std::string_view Line;
    TCase Expected;
  } table[] = {
      {"1 0 1 1 => 1 1 0 0", Case({"1", "0", "1", "1"}, TCaseExpect::Tape, "1 1 0 0 ")},
      {"1 1 => 1 0 0 | fine", Case({"1", "1"}, TCaseExpect::Tape, "1 0 0 ", "fine")},
      {"_ => 1", Case({""}, TCaseExpect::Tape, "1 ")},
      {"0 1 => * | fine", Case({"0", "1"}, TCaseExpect::AnyTape, "", "fine")},
      {"1 _ 1 => ciclo", Case({"1", "", "1"}, TCaseExpect::Loop, "")},
      // Tape-file form on both sides: signs need no separator, blanks at the ends of
      // the expected tape do not count, as nastro-run prints a tape.
      {"a-b=>_ _x_y_ _", Case({"a", "-", "b"}, TCaseExpect::Tape, "x _ y ")},
      {"  1  =>  _ _  |  q0  ", Case({"1"}, TCaseExpect::Tape, "", "q0")},
      {"1 => _", Case({"1"}, TCaseExpect::Tape, "")},
      // The last "|" starts the state: the ones before are tape symbols.
      {"| => | 1 | a", Case({"|"}, TCaseExpect::Tape, "| 1 ", "a")},
      // "*" and "ciclo" only on their own: inside a tape they are symbols.
      {"1 => * *", Case({"1"}, TCaseExpect::Tape, "* * ")},
      {"1 => ciclo 1", Case({"1"}, TCaseExpect::Tape, "ciclo 1 ")},
      {"= > => >=", Case({"=", ">"}, TCaseExpect::Tape, "> = ")},
  };
  for (const auto& row : table) {
    const std::vector<TCase> cases = ParseCasesText(row.Line, "classe.casi");
    ASSERT_EQ(cases.size(), 1u) << row.Line;
    EXPECT_EQ(cases[0], row.Expected) << row.Line;
  }
}

TEST(CaseGrammar, RefusedLines) {
  const std::string at = "Il file di casi \"classe.casi\", riga 1: ";
  const struct {
    std::string_view Line;
    std::string Message;
  } table[] = {
      {"1 0 1 1", "manca \"=>\" tra il nastro di ingresso e il risultato atteso."},
      {"1 0 = > 1", "manca \"=>\" tra il nastro di ingresso e il risultato atteso."},
      {" => 1", "manca il nastro di ingresso prima di \"=>\" (\"_\" per un nastro vuoto)."},
      {"1 =>", "manca il risultato atteso dopo \"=>\": un nastro, \"*\" oppure \"ciclo\"."},
      {"1 => 1 => 0",
       "c'è più di un \"=>\" (i segni \"=\" e \">\" in un nastro vanno separati da uno "
       "spazio)."},
      {"(1) => 1",
       "il nastro di ingresso contiene \"(\", che non può stare in un nastro: usa parole di "
       "lettere e cifre, segni, e \"_\" per una cella vuota."},
      {"1 => città",
       "il nastro atteso contiene \"à\", che non può stare in un nastro: usa parole di "
       "lettere e cifre, segni, e \"_\" per una cella vuota."},
      {"1 => 1 |", "dopo \"|\" ci vuole lo stato atteso, una parola di lettere e cifre."},
      {"1 => 1 | q 0", "dopo \"|\" ci vuole lo stato atteso, una parola di lettere e cifre."},
      {"1 => 1 | *", "dopo \"|\" ci vuole lo stato atteso, una parola di lettere e cifre."},
      {"1 => | fine", "manca il nastro atteso prima di \"|\" (\"*\" per un nastro qualsiasi)."},
      {"1 => ciclo | q1", "\"ciclo\" non vuole uno stato: la macchina non deve fermarsi."},
  };
  for (const auto& row : table) EXPECT_EQ(Refusal(row.Line), at + row.Message) << row.Line;
}

TEST(CaseGrammar, CommentsBlankLinesAndLineNumbers) {
  const std::vector<TCase> cases =
      ParseCasesText("# titolo\r\n\r\n  # rientrato\r\n1 => 1\r\n \t\r\n_ => *\r\n", "c.casi");
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].Line, 4);
  EXPECT_EQ(cases[1].Line, 6);
  // The line named is the one that does not fit, counted with comments and blanks,
  // and nothing is accepted from a file holding it.
  EXPECT_EQ(Refusal("# a\n1 => 1\n\n1 -> 1\n2 => 2\n"),
            "Il file di casi \"classe.casi\", riga 4: manca \"=>\" tra il nastro di ingresso e "
            "il risultato atteso.");
}

TEST(CaseGrammar, AFileWithoutCasesIsRefused) {
  for (std::string_view text : {"", "\n\n", "# solo commenti\n"})
    EXPECT_EQ(Refusal(text), "Il file di casi \"classe.casi\" non contiene nessun caso.");
}

TEST(CaseFile, ReadsAsTheOtherLoadersDo) {
  TTempDir dir;
  // UTF-16 with a byte-order mark, as some editors save text, reads like UTF-8.
  const std::string utf16(
      "\xFF\xFE"
      "1\0 \0=\0>\0 \0"
      "0\0\n\0",
      16);
  EXPECT_EQ(ReadCasesFile(dir.Write("u16.casi", utf16)),
            ParseCasesText("1 => 0", dir.File("u16.casi")));
  EXPECT_EQ(ReadCasesFile(dir.Write("bom.casi", "\xEF\xBB\xBF# x\n1 => 0\n"))[0].Line, 2);
  try {
    ReadCasesFile(dir.File("manca.casi"));
    FAIL();
  } catch (const TNastroError& e) {
    EXPECT_EQ(std::string(e.what()), "Impossibile leggere il file \"" + dir.File("manca.casi") +
                                         "\": file o cartella inesistente.");
  }
}

// Comments after a case, points, a reference program, and the bounds of a line.
TEST(CaseGrammar, CommentsPointsAndReference) {
  const TCaseFile file = ParseCaseFile(
      "1 1 => 1 1 | fine # la somma\n"
      "a#b =>#   # un \"#\" attaccato a un simbolo è un simbolo\n"
      "punti 3\n"
      "1 => 1\n"
      "riferimento: soluzione.mdt\n"
      "1 0 1   # solo l'ingresso\n"
      "punti 0\n"
      "_ => ciclo\n",
      "prove/classe.casi");
  ASSERT_EQ(file.Cases.size(), 5u);
  EXPECT_EQ(file.Cases[0], (TCase{1, {"1", "1"}, TCaseExpect::Tape, "1 1 ", "fine"}));
  EXPECT_EQ(file.Cases[1], (TCase{2, {"a", "#", "b"}, TCaseExpect::Tape, "# ", {}}));
  EXPECT_EQ(file.Cases[2].Points, 3);
  EXPECT_EQ(file.Cases[3], (TCase{6, {"1", "0", "1"}, TCaseExpect::Reference, "", {}, 3, true}));
  EXPECT_EQ(file.Cases[4].Points, 0);
  EXPECT_EQ(file.Cases[0].Points, 1);
  EXPECT_TRUE(file.HasPoints);
  EXPECT_EQ(file.Reference, "prove/soluzione.mdt");
  EXPECT_EQ(file.ReferenceLine, 5);
  EXPECT_EQ(CaseExpectedText(file.Cases[3]), "(riferimento)");
  EXPECT_FALSE(ParseCaseFile("1 => 1\n", "c.casi").HasPoints);
  EXPECT_FALSE(file.ReferenceStates);
  const TCaseFile states = ParseCaseFile("riferimento con stato: /corso/p.mdt\na b\n", "c.casi");
  EXPECT_EQ(states.Reference, "/corso/p.mdt");
  EXPECT_TRUE(states.ReferenceStates);

  const std::string at = "Il file di casi \"classe.casi\", riga ";
  const struct {
    std::string Text, Message;
  } refused[] = {
      {"punti due\n1 => 1", "1: dopo \"punti\" ci vuole un numero intero da 0 a 1000."},
      {"punti 1001\n1 => 1", "1: dopo \"punti\" ci vuole un numero intero da 0 a 1000."},
      {"riferimento:\n1", "1: dopo \"riferimento:\" ci vuole il nome di un programma."},
      {"riferimento: a.mdt\nriferimento: b.mdt\n1",
       "2: il programma di riferimento è già indicato alla riga 1."},
      // Only the lines after the reference may leave out the result.
      {"1\nriferimento: a.mdt\n",
       "1: manca \"=>\" tra il nastro di ingresso e il risultato atteso."},
  };
  for (const auto& row : refused) EXPECT_EQ(Refusal(row.Text), at + row.Message) << row.Text;
  // An input longer than the tape would wrap onto cell 0.
  std::string longInput;
  for (int i = 0; i < TapeLength + 1; ++i) longInput += "1 ";
  EXPECT_EQ(Refusal("# lungo\n" + longInput + "=> 1"),
            at + "2: il nastro di ingresso ha 100000 celle, più delle 99999 del nastro della "
                 "macchina.");
  EXPECT_EQ(Refusal("1 => " + longInput),
            at + "1: il nastro atteso ha 100000 celle, più delle 99999 del nastro della macchina.");
  longInput.resize(longInput.size() - 2);
  EXPECT_EQ(Refusal(longInput + "=> 1"), "");
}

// Characters that cannot be seen are named: a byte-order mark in mid-file, a
// control character; UTF-16 cut short is said so.
TEST(CaseFile, InvisibleAndTruncatedCharactersAreNamed) {
  EXPECT_EQ(Refusal("1 => 1\n\xEF\xBB\xBF"
                    "1 => 1\n"),
            "Il file di casi \"classe.casi\", riga 2: il nastro di ingresso contiene un segno "
            "di ordine dei byte (BOM, U+FEFF) a metà del file: toglilo salvando il file in UTF-8 "
            "senza BOM, che non può stare in un nastro: usa parole di lettere e cifre, segni, e "
            "\"_\" per una cella vuota.");
  EXPECT_NE(Refusal("1\x7F => 1").find("contiene il carattere di controllo 0x7F,"),
            std::string::npos);
  TTempDir dir;
  const std::string cut = dir.Write("cut.casi", std::string("\xFF\xFE"
                                                            "1\0=\0>\0"
                                                            "1",
                                                            9));
  try {
    ReadCasesFile(cut);
    FAIL();
  } catch (const TNastroError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Impossibile leggere il file \"" + cut +
                  "\": il file è in UTF-16 ma ha un numero dispari di byte: l'ultimo carattere è "
                  "troncato.");
  }
  // Without a byte-order mark UTF-16 is recognised by its zero bytes.
  const std::string bare = dir.Write("bare.casi", std::string("1\0=\0>\0"
                                                              "0\0\n\0",
                                                              10));
  EXPECT_EQ(ReadCasesFile(bare), ParseCasesText("1 => 0", bare));
}

TEST(CaseFile, TextsShownForACase) {
  const struct {
    std::string_view Line;
    std::string Input, Expected;
  } table[] = {
      {"1 0 1 1 => 1 1 0 0", "1 0 1 1", "1 1 0 0"},
      {"_ 1 _ => _ | fine", "_ 1 _", "_ | fine"},
      {"_ => * | q", "_", "* | q"},
      {"1 _ 1 => ciclo", "1 _ 1", "ciclo"},
  };
  for (const auto& row : table) {
    const TCase c = ParseCasesText(row.Line, "c.casi")[0];
    EXPECT_EQ(CaseInputText(c), row.Input);
    EXPECT_EQ(CaseExpectedText(c), row.Expected);
  }
}

}  // namespace
}  // namespace nastro
