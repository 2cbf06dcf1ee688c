// Loading and saving program files through the machine.
#include "files/program.h"

#include <gtest/gtest.h>

#include <random>

#include "files/errors.h"
#include "files/tape.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

using test::TTempDir;

// The file form of kExampleRules: "_" in a read or write field stands for the blank, which the
// rule vector holds as the empty string.
const std::string kExample = "(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n";
const std::vector<TRule> kExampleRules = {{"q0", "1", "q0", "1", ">"}, {"q0", "", "q1", "", "<"}};

// Only the parts of the machine that a program load may change, compared as a whole through the
// defaulted ==, so one check can show that a failed load changed none of them.
struct TSnapshot {
  std::vector<TRule> Rules;
  std::vector<std::string> States, Symbols;
  std::string Initial, Current;
  bool operator==(const TSnapshot&) const = default;
};
TSnapshot Snap(const TMachine& m) {
  return {m.Rules(), m.States(), m.Symbols(), m.FInitialState, m.CurrentState()};
}

TEST(LoadProgram, WorkedExample) {
  TTempDir dir;
  TMachine m;
  m.SetCurrentState("old");
  m.AddState("zz");
  m.AddSymbol("zz");
  ASSERT_TRUE(LoadProgram(m, dir.Write("p.mdt", kExample)));
  // The load replaces the program rather than merging it. "zz", added beforehand, is gone from
  // both lists. Each list starts with the empty blank. The initial state comes from the first
  // rule, "q0", and the current state "old" is emptied.
  const TSnapshot expected{kExampleRules, {"", "q0", "q1"}, {"", "1"}, "q0", ""};
  EXPECT_EQ(Snap(m), expected);
}

// A file of whitespace alone loads as a program with no rules. Both lists shrink to the blank, but
// FInitialState keeps the value set by hand, because there is no first rule to take it from.
TEST(LoadProgram, EmptyFileGivesAnEmptyProgramAndKeepsTheInitialState) {
  TTempDir dir;
  for (const std::string text : {"", " \n\r\n\t"}) {
    TMachine m;
    ApplyProgram(m, kExampleRules);
    m.FInitialState = "keep";
    ASSERT_TRUE(LoadProgram(m, dir.Write("p.mdt", text)));
    const TSnapshot expected{{}, {""}, {""}, "keep", ""};
    EXPECT_EQ(Snap(m), expected);
  }
}

TEST(LoadProgram, FailedLoadChangesNothing) {
  TTempDir dir;
  TMachine m;
  ApplyProgram(m, kExampleRules);
  m.SetCurrentState("q1");
  const TSnapshot before = Snap(m);
  // The bad move "R" sits in the last rule, after two good ones, so this checks that even a late
  // parse failure (false) leaves everything as before. A missing file throws instead of returning
  // false.
  EXPECT_FALSE(LoadProgram(m, dir.Write("bad.mdt", kExample + "(q0,1,q0,1,R)\n")));
  EXPECT_EQ(Snap(m), before);
  EXPECT_THROW(LoadProgram(m, dir.File("missing.mdt")), TNastroError);
  EXPECT_EQ(Snap(m), before);
}

// The example in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

TEST(LoadProgram, ByteOrderMarkAndLineEnds) {
  TTempDir dir;
  // All six variants must give the same two rules: a UTF-8 mark, CRLF with no final line end, lone
  // CRs, a line break between the fields of a rule, and UTF-16 in either byte order.
  for (const std::string& text :
       {"\xEF\xBB\xBF" + kExample, std::string("(q0,1,q0,1,>)\r\n(q0,_,q1,_,<)"),
        std::string("(q0,1,q0,1,>)\r(q0,_,\nq1,_,<)\r"), Utf16(kExample, false),
        Utf16(kExample, true), Utf16("(q0,1,q0,1,>)\r\n(q0,_,q1,_,<)", false)}) {
    TMachine m;
    ASSERT_TRUE(LoadProgram(m, dir.Write("p.mdt", text))) << text;
    EXPECT_EQ(m.Rules(), kExampleRules) << text;
  }
}

TEST(ApplyProgram, ListsSortedAndInitialStateFromTheFirstRule) {
  TMachine m;
  // Both lists are sorted bytewise with the blank first, so "9" < "B" < "a" and "10" < ">" < "z".
  // The symbols gather read and write fields alike, and the empty write field adds no second
  // blank.
  ApplyProgram(m, {{"b", "z", "a", ">", "-"}, {"B", "10", "9", "", "<"}});
  EXPECT_EQ(m.States(), (std::vector<std::string>{"", "9", "B", "a", "b"}));
  EXPECT_EQ(m.Symbols(), (std::vector<std::string>{"", "10", ">", "z"}));
  EXPECT_EQ(m.FInitialState, "b");
}

TEST(ProgramText, WritesOneLinePerRule) {
  EXPECT_EQ(ProgramText(kExampleRules), kExample);
  EXPECT_EQ(ProgramText({}), "");
  // Signs as symbols and digits as states are written unchanged, and the blank is written as "_".
  const std::vector<TRule> signs = {{"0", ">", "1", "<", "-"}, {"A", "_", "a", "10", ">"}};
  EXPECT_EQ(ProgramText(signs), "(0,>,1,<,-)\n(A,_,a,10,>)\n");
  // "_" typed as a symbol comes back as the blank; everything else as it was.
  std::vector<TRule> back = signs;
  // The symbol "_" typed as a read field parses back as the blank, so only that field differs
  // after the round trip.
  back[1].ReadSym = "";
  EXPECT_EQ(ParseProgramText(ProgramText(signs)), back);
}

TEST(ProgramText, RefusesWhatCouldNotBeLoadedBack) {
  struct TCase {
    TRule Rule;
    std::string Message;
  };
  // Messages are matched by prefix. The first case shows a whole one: the refusal, CRLF, then a
  // hint. The empty state and the non-ASCII "è" are refused as well.
  const TCase cases[] = {
      {{"*", "1", "q", "1", ">"},
       "Lo stato \"*\" non è una parola: il programma non può essere memorizzato.\r\n"
       "Usa solo lettere e cifre per gli stati."},
      {{"q", "1", "a b", "1", ">"}, "Lo stato \"a b\" non è una parola"},
      {{"q", "1", "", "1", ">"}, "Lo stato \"\" non è una parola"},
      {{"q", "ab+", "q", "1", ">"}, "Il simbolo \"ab+\" non è né una parola né un solo segno"},
      {{"q", "1", "q", "(", ">"}, "Il simbolo \"(\" non è né una parola né un solo segno"},
      {{"q", "1", "q", "\xC3\xA8", ">"}, "Il simbolo \"\xC3\xA8\""},
      {{"q", "1", "q", "1", "R"}, "Il movimento \"R\" non è valido"},
  };
  for (const TCase& c : cases) {
    try {
      // The bad rule follows a valid one, so the refusal must come from checking each rule, not
      // only the first.
      ProgramText({kExampleRules[0], c.Rule});
      ADD_FAILURE() << c.Message;
    } catch (const TNastroError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.Message)) << e.what();
    }
  }
}

TEST(SaveProgram, RoundTripAndRefusalLeavesTheOldFile) {
  TTempDir dir;
  const std::string path = dir.File("p.mdt");
  SaveProgram(kExampleRules, path);
  EXPECT_EQ(dir.Read("p.mdt"), kExample);
  TMachine m;
  ASSERT_TRUE(LoadProgram(m, path));
  EXPECT_EQ(m.Rules(), kExampleRules);

  // The refused save throws before the file is touched: the old text stays, and no other entry
  // appears in the directory.
  EXPECT_THROW(SaveProgram({{"*", "1", "q", "1", ">"}}, path), TNastroError);
  EXPECT_EQ(dir.Read("p.mdt"), kExample);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.mdt"});
}

}  // namespace
}  // namespace nastro

namespace nastro {
namespace {

// A text that does not fit is reported where the grammar stopped, with what it
// expected there and what it found; a text that fits has no problem.
TEST(ProgramTextProblem, PointsAtTheField) {
  // Columns count bytes from 1. In "(città" the two-byte "à" starts at column 6, so the state ends
  // as "citt" and a comma is expected there. In "(q1,0,q1,1,<" the 12 bytes put the end of file at
  // column 13.
  const struct {
    std::string_view Text;
    std::optional<std::string> Problem;
  } table[] = {
      {"(q0,1,q1,0,>)\n(q1,0,q1,1,<)\n", std::nullopt},
      {"", std::nullopt},
      {"(q0,1,q1,0,>)\n(q1,_,fine,1,R)\n",
       "riga 2, colonna 14: atteso il movimento (>, < oppure -), trovato \"R\""},
      {"(q0;1,q1,0,>)", "riga 1, colonna 4: atteso \",\" dopo lo stato di partenza, trovato \";\""},
      {"(*,1,q1,0,>)",
       "riga 1, colonna 2: atteso lo stato di partenza, una parola di lettere e cifre, trovato "
       "\"*\""},
      {"(q0,1,q1,(,>)",
       "riga 1, colonna 10: atteso il simbolo da scrivere (una parola, un solo segno oppure "
       "\"_\"), trovato \"(\""},
      {"  q0,1,q1,0,>)",
       "riga 1, colonna 3: atteso \"(\" all'inizio di una regola, trovato \"q0\""},
      {"(q0,1,q1,0,>)\n(q1,0,q1,1,<",
       "riga 2, colonna 13: atteso \")\" alla fine della regola, trovato la fine del file"},
      {"(città,1,q1,0,>)",
       "riga 1, colonna 6: atteso \",\" dopo lo stato di partenza, trovato \"à\""},
      {"(q0,1,q1,0,>)\r\n\xEF\xBB\xBF(q1,0,q1,1,<)",
       "riga 2, colonna 1: atteso \"(\" all'inizio di una regola, trovato un segno di ordine dei "
       "byte (BOM, U+FEFF) a metà del file: toglilo salvando il file in UTF-8 senza BOM"},
  };
  for (const auto& row : table) {
    // std::nullopt means no problem, the empty text included.
    EXPECT_EQ(ProgramTextProblem(row.Text), row.Problem) << row.Text;
    // The walk stops where the parser does: a problem exactly when the load fails.
    EXPECT_EQ(ParseProgramText(row.Text).has_value(), !row.Problem) << row.Text;
  }
}

// The walk that finds the position agrees with the parser on any text: random edits of
// a good program (a byte dropped, doubled or replaced by one from the grammar's
// alphabet or outside it) are refused exactly when a problem is found.
TEST(ProgramTextProblem, AgreesWithTheParserOnRandomEdits) {
  // The fixed seed makes the 3000 edited texts the same on every run.
  std::mt19937 random(17);
  const std::string good = "(q0,1,q1,_,>)\n(q1,ab,q0,-,<)\r\n  (q1 , _ ,fine,x,-)\n";
  // Besides grammar bytes, the alphabet holds the bytes of "è" and of a UTF-8 byte-order mark, a
  // quote, "#" and "*".
  const std::string alphabet = "(),_<>-xq01 \n\r\t\"\xC3\xA8\xEF\xBB\xBF#*";
  int refused = 0;
  for (int k = 0; k < 3000; ++k) {
    std::string text = good;
    // One, two or three edits per text, taken in turn from k % 3.
    for (int edits = 1 + k % 3; edits > 0; --edits) {
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          // Doubles the byte at the chosen position.
          text.insert(at, 1, text[at]);
          break;
        default:
          text[at] = alphabet[random() % alphabet.size()];
      }
    }
    const bool parses = ParseProgramText(text).has_value();
    refused += parses ? 0 : 1;
    ASSERT_EQ(ProgramTextProblem(text).has_value(), !parses) << text;
    // The same edited texts also check the tape grammar's problem walk against its parser.
    ASSERT_EQ(TapeTextProblem(text).has_value(), !ParseTapeText(text).has_value()) << text;
  }
  // Over a third of the texts must be refused, so the agreement is tested on failures and not only
  // on texts that still parse.
  EXPECT_GT(refused, 1000);
}

// The seed's message stays first; where and why follow on a line of their own.
TEST(ProgramTextProblem, LoadErrorTexts) {
  TTempDir dir;
  EXPECT_EQ(ProgramLoadErrorText(dir.Write("p.mdt", "(a,1,b,1,>)\n(b,1,a,1,L)\n")),
            std::string(kProgramLoadError) +
                "\r\nriga 2, colonna 10: atteso il movimento (>, < oppure -), trovato \"L\".");
  EXPECT_EQ(TapeLoadErrorText(dir.Write("t.dat", "1 1\n0 (1)\n")),
            std::string(kTapeLoadError) +
                "\r\nriga 2, colonna 3: trovato \"(\", che non può stare in un nastro (usa "
                "parole di lettere e cifre, segni, e \"_\" per una cella vuota).");
  // UTF-16 saved without a byte-order mark loads as the same text in UTF-8.
  std::string utf16;
  // Each ASCII byte followed by a zero byte, with no mark.
  for (char c : std::string("(a,1,b,1,>)\n")) utf16 += std::string{c, '\0'};
  EXPECT_EQ(ReadProgramFile(dir.Write("u.mdt", utf16)),
            (std::vector<TRule>{{"a", "1", "b", "1", ">"}}));
}

}  // namespace
}  // namespace nastro
