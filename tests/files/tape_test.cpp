// Loading and saving tape files through the machine.
#include "files/tape.h"

#include <gtest/gtest.h>

#include <map>

#include "files/errors.h"
#include "files/textfile.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

using test::TTempDir;
using TCells = std::map<int32_t, std::string>;  // the non-blank cells

// Walks every one of the TapeLength cells through any callable that gives a cell, keeping the
// non-empty ones by position. Calls pass InputCells, WorkCells or a lambda.
TCells NonBlank(auto&& cellAt) {
  TCells cells;
  for (int32_t i = 0; i < TapeLength; ++i)
    if (!cellAt(i).empty()) cells[i] = cellAt(i);
  return cells;
}

void Fill(TMachine& m, const TCells& cells) {
  m.ClearInputTape();
  for (const auto& [i, s] : cells) m.SetInputCell(i, s);
  // Called after the input cells are set. The tests at 930 and 931 expect the same text from both
  // tapes after Fill.
  m.ResetTape();
}

TEST(LoadInput, WorkedExample) {
  TTempDir dir;
  TMachine m;
  m.AddSymbol("old");
  m.SetHeadPos(5);
  ASSERT_TRUE(LoadInput(m, dir.Write("t.dat", "1 1 0\n_ 1 x-y\n")));
  // Line breaks only separate symbols. "_" leaves cell 3 blank, and "x-y" splits into three cells,
  // since "-" is a sign.
  const TCells expected = {{0, "1"}, {1, "1"}, {2, "0"}, {4, "1"}, {5, "x"}, {6, "-"}, {7, "y"}};
  // Both tapes get the content. The symbol list drops "old", and the head goes back to 0 from 5.
  EXPECT_EQ(NonBlank(InputCells(m)), expected);
  EXPECT_EQ(NonBlank(WorkCells(m)), expected);
  EXPECT_EQ(m.Symbols(), (std::vector<std::string>{"", "-", "0", "1", "x", "y"}));
  EXPECT_EQ(m.HeadPos(), 0);
}

TEST(LoadInput, EmptyFileGivesABlankTape) {
  TTempDir dir;
  TMachine m;
  Fill(m, {{3, "a"}});
  m.AddSymbol("a");
  ASSERT_TRUE(LoadInput(m, dir.Write("t.dat", " \r\n")));
  EXPECT_EQ(NonBlank(InputCells(m)), TCells{});
  EXPECT_EQ(NonBlank(WorkCells(m)), TCells{});
  EXPECT_EQ(m.Symbols(), std::vector<std::string>{""});
}

TEST(LoadInput, MoreSymbolsThanCellsWrapAround) {
  TTempDir dir;
  std::string text;
  // Symbol i lands in cell i mod TapeLength. Symbol 99999 lands in cell 0 over an "a", while
  // symbol 99998 keeps cell 99998.
  for (int i = 0; i < 100000; ++i) text += i == 99999 ? "z " : i == 99998 ? "y " : "a ";
  TMachine m;
  ASSERT_TRUE(LoadInput(m, dir.Write("t.dat", text)));
  EXPECT_EQ(m.InputCell(0), "z");
  EXPECT_EQ(m.InputCell(99998), "y");
  EXPECT_EQ(m.WorkCell(0), "z");
  EXPECT_EQ(m.InputCell(1), "a");
}

TEST(LoadInput, OverwrittenSymbolsStayKnown) {
  // Every symbol was added to the known list in turn, those the wrap overwrote too.
  TTempDir dir;
  // "first" goes to cell 0 and "_" to cell 1, then "a" fills cells 2 to TapeLength - 1, so "b" and
  // "c" wrap onto cells 0 and 1.
  std::string text = "first _ ";
  for (int i = 2; i < TapeLength; ++i) text += "a ";
  text += "b c";
  TMachine m;
  ASSERT_TRUE(LoadInput(m, dir.Write("t.dat", text)));
  EXPECT_EQ(m.InputCell(0), "b");  // over "first"
  EXPECT_EQ(m.InputCell(1), "c");
  EXPECT_EQ(m.InputCell(99998), "a");
  // "first" stays known although no cell holds it any more.
  EXPECT_EQ(m.Symbols(), (std::vector<std::string>{"", "a", "b", "c", "first"}));
  // What the reader keeps: the cells that survive and the distinct names.
  const std::optional<TTapeContent> content = ReadTapeFile(dir.File("t.dat"));
  ASSERT_TRUE(content.has_value());
  // The reader keeps exactly TapeLength cells, and a list of distinct names without the blank.
  EXPECT_EQ(content->Cells.size(), static_cast<size_t>(TapeLength));
  EXPECT_EQ(content->Symbols, (std::vector<std::string>{"a", "b", "c", "first"}));
  EXPECT_EQ(*content, TapeContent(*ParseTapeText(text)));
}

TEST(LoadInput, Utf16OverTheLimitIsRefusedNotEmptied) {
  // 2 + 2 * 60 bytes of UTF-16 become 120 bytes of text and a line feed: over a limit
  // of 122 bytes once converted to three-byte euro signs.
  TTempDir dir;
  std::string bytes = "\xFF\xFE";
  for (int i = 0; i < 60; ++i) bytes += i % 2 ? std::string(" \0", 2) : std::string("a\0", 2);
  const std::string path = dir.Write("t.dat", bytes);
  const uint64_t saved = FileSizeLimit();
  // The limit is the raw size, 122 bytes. The first file converts to 60 bytes of text and fits.
  // The second has 60 euro signs (U+20AC, bytes AC 20), 180 bytes once converted, so it is
  // refused.
  SetFileSizeLimit(bytes.size());
  TMachine m;
  ASSERT_TRUE(LoadInput(m, path));  // fits: 60 bytes of text
  EXPECT_EQ(m.InputCell(29), "a");
  bytes = "\xFF\xFE";
  for (int i = 0; i < 60; ++i) bytes += "\xAC\x20";
  dir.Write("t.dat", bytes);
  try {
    LoadInput(m, path);
    ADD_FAILURE() << "loaded";
  } catch (const TNastroError& e) {
    EXPECT_EQ(std::string(e.what()), "Impossibile leggere il file \"" + path +
                                         "\": il file supera il limite di 122 byte.");
  }
  SetFileSizeLimit(saved);
  // The refused load left cell 29, the thirtieth "a" from the first file, in place.
  EXPECT_EQ(m.InputCell(29), "a");
}

TEST(LoadInput, StrayCharacterOrFileErrorChangesNothing) {
  TTempDir dir;
  TMachine m;
  ASSERT_TRUE(LoadInput(m, dir.Write("good.dat", "a b\n")));
  m.SetHeadPos(1);
  // A parenthesis, a non-ASCII letter and a comma each give false. Then a missing file throws, and
  // the head stays at 1.
  for (const std::string text : {"ab(c", "a b c d e f \xC3\xA8", "a,b"}) {
    EXPECT_FALSE(LoadInput(m, dir.Write("bad.dat", text))) << text;
  }
  EXPECT_THROW(LoadInput(m, dir.File("missing.dat")), TNastroError);
  EXPECT_EQ(NonBlank(InputCells(m)), (TCells{{0, "a"}, {1, "b"}}));
  EXPECT_EQ(NonBlank(WorkCells(m)), (TCells{{0, "a"}, {1, "b"}}));
  EXPECT_EQ(m.Symbols(), (std::vector<std::string>{"", "a", "b"}));
  EXPECT_EQ(m.HeadPos(), 1);
}

TEST(LoadInput, ByteOrderMarks) {
  TTempDir dir;
  // The last case holds "è" as the single UTF-16 unit E8, which converts to a non-ASCII character
  // and is refused with false, not thrown.
  const std::pair<std::string, bool> cases[] = {
      {"\xEF\xBB\xBF"
       "a b\n",
       true},
      {std::string("\xFF\xFE"
                   "a\0 \0b\0\n\0",
                   10),
       true},
      {std::string("\xFE\xFF\0a\0 \0b\0\n", 10), true},
      {std::string("\xFF\xFE"
                   "a\0 \0\xE8\0",
                   8),
       false},  // è is a stray character
  };
  for (const auto& [bytes, loads] : cases) {
    TMachine m;
    ASSERT_EQ(LoadInput(m, dir.Write("t.dat", bytes)), loads) << bytes;
    if (loads) {
      EXPECT_EQ(NonBlank(InputCells(m)), (TCells{{0, "a"}, {1, "b"}}));
    }
  }
}

TEST(TapeText, OverTheRunOfNonEmptyCells) {
  struct TCase {
    TCells Cells;
    std::string Text;
  };
  // The text runs from the first to the last non-empty cell, each cell followed by a space, blanks
  // as "_", and ends with LF. Cells are trimmed, so one of spaces alone writes as "_".
  const TCase cases[] = {
      {{}, "_ \n"},
      {{{7, "s"}}, "s \n"},
      {{{3, "x"}, {5, "z"}}, "x _ z \n"},
      {{{0, "1"}, {1, "1"}, {2, "0"}, {4, "1"}, {5, "x"}, {6, "-"}, {7, "y"}},
       "1 1 0 _ 1 x - y \n"},
      {{{2, "_"}}, "_ \n"},                    // the sign "_" is written as a blank
      {{{2, " a\t"}, {3, "  "}}, "a _ \n"},    // trimmed cells
      {{{99997, "a"}, {0, "b"}}, "a _ b \n"},  // content across the last cell
  };
  for (const TCase& c : cases) {
    TMachine m;
    Fill(m, c.Cells);
    EXPECT_EQ(TapeText(InputCells(m)), c.Text);
    EXPECT_EQ(TapeText(WorkCells(m)), c.Text);
    EXPECT_EQ(WorkTapeCells(m), TapeCells(WorkCells(m)));
  }
  // The runner's form: nothing at all for an all-blank tape.
  const std::string blank;
  // TapeCells gives nothing at all where TapeText gives "_ \n".
  EXPECT_EQ(TapeCells([&](int32_t) -> const std::string& { return blank; }), "");
}

TEST(TapeText, WideTapeKeepsEveryCell) {
  // First and last non-empty cells 60000 apart: the shorter way round holds both.
  TMachine m;
  // Cells 60000 to 99998 plus cell 0 are 40000 cells, against 60001 going forward, so the text
  // starts at "y" and has 39998 blanks between.
  Fill(m, {{0, "x"}, {60000, "y"}});
  std::string expected = "y ";
  for (int i = 0; i < 39998; ++i) expected += "_ ";
  expected += "x \n";
  EXPECT_EQ(TapeText(InputCells(m)), expected);
}

TEST(SaveInput, RoundTripMovesTheContentToCellZero) {
  struct TCase {
    TCells Cells;
    TCells Back;
  };
  // Loading back puts the first written cell at 0. A cell holding "_" still starts the run, so "q"
  // lands at 1. The run 99998, 0, 1 puts "a" at 0 and "b" at 2.
  const TCase cases[] = {
      {{}, {}},
      {{{7, "s"}}, {{0, "s"}}},
      {{{3, "x"}, {5, "z"}}, {{0, "x"}, {2, "z"}}},
      {{{2, "_"}, {3, "q"}}, {{1, "q"}}},
      {{{0, "x"}, {60000, "y"}}, {{0, "y"}, {39999, "x"}}},
      {{{99998, "a"}, {1, "b"}}, {{0, "a"}, {2, "b"}}},
  };
  TTempDir dir;
  const std::string path = dir.File("t.dat");
  for (const TCase& c : cases) {
    TMachine m;
    Fill(m, c.Cells);
    SaveInput(m, path);
    TMachine back;
    ASSERT_TRUE(LoadInput(back, path));
    EXPECT_EQ(NonBlank(InputCells(back)), c.Back);
    // The saved file is exactly TapeText of the input tape.
    EXPECT_EQ(dir.Read("t.dat"), TapeText(InputCells(m)));
  }
}

TEST(SaveInput, FailureLeavesTheTargetAlone) {
  TTempDir dir;
  // A directory in place of the target file makes the save fail.
  std::filesystem::create_directory(dir.File("t.dat"));
  TMachine m;
  Fill(m, {{0, "a"}});
  // The failed save throws TNastroError, the directory stays, and no other entry is left beside
  // it.
  EXPECT_THROW(SaveInput(m, dir.File("t.dat")), TNastroError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("t.dat")));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.dat"});
}

}  // namespace
}  // namespace nastro
