// The machines the engine is measured on and the plain code it is measured against.
//
//   make_references classroom DIR        writes DIR/<name>.mdt, .dat and .steps (the step
//                                        limit to run it with, 0 for none) for the classroom
//                                        set and the five-state busy beaver
//   make_references hand PROG TAPE N     C source of a hand loop for that machine alone:
//                                        one code label per state, a switch on the symbol
//   make_references table PROG TAPE N    C source of a tuned generic table stepper: entries
//                                        holding the next state's row address, the move as a
//                                        branch, no sweeps; only the table and tape are data
//
// N is the step limit (0: none). Both programs print the step count and the head, and
// take as long as the machine's steps take: compile them with -O2 and time them as whole
// processes beside nastro-run. bench/compare_references.sh does all of this.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/program.h"
#include "files/tape.h"

namespace {

using nastro::TRule;

struct TCompiled {
  std::vector<std::string> States;   // [0] the start state
  std::vector<std::string> Symbols;  // [0] the blank
  struct TEntry {
    bool Rule = false;
    int Next = 0, Write = 0, Move = 0;
  };
  std::vector<std::vector<TEntry>> Table;  // [state][symbol]
  std::vector<int> Tape;                   // symbol ids from cell 0 on
};

int IdOf(std::map<std::string, int>& ids, std::vector<std::string>& names, const std::string& s) {
  const auto [it, added] = ids.emplace(s, static_cast<int>(names.size()));
  if (added) names.push_back(s);
  return it->second;
}

TCompiled Compile(const std::vector<TRule>& rules, const std::vector<std::string>& tape) {
  TCompiled c;
  std::map<std::string, int> states, symbols;
  IdOf(symbols, c.Symbols, "");
  IdOf(states, c.States, rules.front().CurState);
  for (const TRule& r : rules) {
    IdOf(states, c.States, r.CurState);
    IdOf(states, c.States, r.NextState);
    IdOf(symbols, c.Symbols, r.ReadSym);
    IdOf(symbols, c.Symbols, r.WriteSym);
  }
  for (const std::string& s : tape) c.Tape.push_back(IdOf(symbols, c.Symbols, s));
  c.Table.assign(c.States.size(), std::vector<TCompiled::TEntry>(c.Symbols.size()));
  for (const TRule& r : rules) {
    TCompiled::TEntry& e = c.Table[states[r.CurState]][symbols[r.ReadSym]];
    if (e.Rule) continue;  // the first rule for a state and symbol wins
    e = {true, states[r.NextState], symbols[r.WriteSym],
         r.Move == ">"   ? 1
         : r.Move == "<" ? -1
                         : 0};
  }
  return c;
}

const char* CellType(const TCompiled& c) {
  return c.Symbols.size() <= 256     ? "unsigned char"
         : c.Symbols.size() <= 65536 ? "unsigned short"
                                     : "unsigned";
}

void PrintTape(const TCompiled& c, FILE* out) {
  std::fprintf(out, "#define TAPE 99999\nstatic %s tape[TAPE] = {", CellType(c));
  for (size_t i = 0; i < c.Tape.size(); ++i)
    std::fprintf(out, "%s%d", i == 0 ? "\n" : i % 32 ? "," : ",\n", c.Tape[i]);
  std::fprintf(out, "};\n");
}

void PrintMove(int move, FILE* out) {
  if (move > 0) std::fprintf(out, "if (++h == TAPE) h = 0; ");
  if (move < 0) std::fprintf(out, "if (h-- == 0) h = TAPE - 1; ");
}

// One label per state; the step limit counted down where a limit is given.
void PrintHand(const TCompiled& c, long long limit, FILE* out) {
  std::fprintf(out,
               "/* A hand loop for one machine: one label per state. */\n#include <stdio.h>\n");
  PrintTape(c, out);
  std::fprintf(out, "int main(void) {\n  long long n = 0; int h = 0;\n");
  std::fprintf(out, "  goto s0;\n");
  for (size_t q = 0; q < c.States.size(); ++q) {
    std::fprintf(out, "s%zu:\n", q);
    if (limit > 0) std::fprintf(out, "  if (n == %lldLL) goto done;\n", limit);
    std::fprintf(out, "  switch (tape[h]) {\n");
    for (size_t v = 0; v < c.Symbols.size(); ++v) {
      const TCompiled::TEntry& e = c.Table[q][v];
      if (!e.Rule) continue;
      std::fprintf(out, "    case %zu: ", v);
      if (static_cast<size_t>(e.Write) != v) std::fprintf(out, "tape[h] = %d; ", e.Write);
      PrintMove(e.Move, out);
      std::fprintf(out, "++n; goto s%d;\n", e.Next);
    }
    std::fprintf(out, "    default: goto done;\n  }\n");
  }
  std::fprintf(out, "done:\n  printf(\"passi: %%lld\\ntestina: %%d\\n\", n, h);\n  return 0;\n}\n");
}

// The generic stepper: the same code for every machine, the table as data.
void PrintTable(const TCompiled& c, long long limit, FILE* out) {
  std::fprintf(out,
               "/* A tuned generic table stepper: entries hold the next row's address. */\n"
               "#include <stdio.h>\n#include <stddef.h>\n");
  PrintTape(c, out);
  std::fprintf(out, "#define STATES %zu\n#define SYMBOLS %zu\n", c.States.size(), c.Symbols.size());
  std::fprintf(out,
               "struct entry { const struct entry* next; int write; int move; };\n"
               "static struct entry rows[STATES][SYMBOLS];\n"
               "static const int table[][5] = {");
  for (size_t q = 0; q < c.States.size(); ++q)
    for (size_t v = 0; v < c.Symbols.size(); ++v) {
      const TCompiled::TEntry& e = c.Table[q][v];
      if (e.Rule) std::fprintf(out, "\n{%zu,%zu,%d,%d,%d},", q, v, e.Next, e.Write, e.Move);
    }
  std::fprintf(out, "{-1,0,0,0,0}};\n");
  std::fprintf(out,
               "int main(void) {\n"
               "  for (size_t i = 0; table[i][0] >= 0; ++i) {\n"
               "    struct entry* e = &rows[table[i][0]][table[i][1]];\n"
               "    e->next = rows[table[i][2]]; e->write = table[i][3]; e->move = table[i][4];\n"
               "  }\n"
               "  const long long limit = %lldLL;\n"
               "  long long steps = 0; int h = 0;\n"
               "  const struct entry* row = rows[0];\n"
               "  while (limit == 0 || steps < limit) {\n"
               "    const struct entry* e = &row[tape[h]];\n"
               "    if (!e->next) break;\n"
               "    tape[h] = e->write;\n"
               "    if (e->move > 0) { if (++h == TAPE) h = 0; }\n"
               "    else if (e->move < 0) { if (h-- == 0) h = TAPE - 1; }\n"
               "    row = e->next;\n"
               "    ++steps;\n"
               "  }\n"
               "  printf(\"passi: %%lld\\ntestina: %%d\\n\", steps, h);\n"
               "  return 0;\n}\n",
               limit);
}

// --- the classroom set ---------------------------------------------------------------

void Write(const std::filesystem::path& dir, const std::string& name, const std::string& program,
           const std::string& tape, long long steps) {
  std::ofstream(dir / (name + ".mdt")) << program;
  std::ofstream(dir / (name + ".dat")) << tape;
  std::ofstream(dir / (name + ".steps")) << steps << "\n";
}

std::string Cells(const std::vector<std::string>& cells) {
  std::string s;
  for (const std::string& c : cells) s += (c.empty() ? "_" : c) + " ";
  return s + "\n";
}

void Classroom(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::mt19937 rng(20240601);
  auto bits = [&](int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(rng() % 2 ? "1" : "0");
    return v;
  };
  // Copy: mark the next symbol, carry it past "#" to the end, come back to the mark.
  {
    std::vector<std::string> tape = bits(4000);
    tape.push_back("#");
    Write(
        dir, "copy",
        "(s,0,r0,X,>)\n(s,1,r1,Y,>)\n"
        "(r0,0,r0,0,>)\n(r0,1,r0,1,>)\n(r0,#,t0,#,>)\n(t0,0,t0,0,>)\n(t0,1,t0,1,>)\n(t0,_,l,0,<)\n"
        "(r1,0,r1,0,>)\n(r1,1,r1,1,>)\n(r1,#,t1,#,>)\n(t1,0,t1,0,>)\n(t1,1,t1,1,>)\n(t1,_,l,1,<)\n"
        "(l,0,l,0,<)\n(l,1,l,1,<)\n(l,#,l,#,<)\n(l,X,s,X,>)\n(l,Y,s,Y,>)\n",
        Cells(tape), 0);
  }
  // Palindrome of 8,001 characters, the example's program.
  {
    std::vector<std::string> half;
    for (int i = 0; i < 4000; ++i) half.push_back(rng() % 2 ? "a" : "b");
    std::vector<std::string> tape = half;
    tape.push_back("a");
    tape.insert(tape.end(), half.rbegin(), half.rend());
    Write(dir, "palindrome",
          "(inizio,a,portaA,_,>)\n(inizio,b,portaB,_,>)\n(inizio,_,si,_,-)\n"
          "(portaA,a,portaA,a,>)\n(portaA,b,portaA,b,>)\n(portaA,_,verificaA,_,<)\n"
          "(portaB,a,portaB,a,>)\n(portaB,b,portaB,b,>)\n(portaB,_,verificaB,_,<)\n"
          "(verificaA,a,torna,_,<)\n(verificaA,b,no,b,-)\n(verificaA,_,si,_,-)\n"
          "(verificaB,b,torna,_,<)\n(verificaB,a,no,a,-)\n(verificaB,_,si,_,-)\n"
          "(torna,a,torna,a,<)\n(torna,b,torna,b,<)\n(torna,_,inizio,_,>)\n",
          Cells(tape), 0);
  }
  // Walks across 50,000 mixed cells between two "#", crossing off one of 500 marks
  // beyond the right one on each round.
  {
    std::vector<std::string> tape{"#"};
    const std::vector<std::string> mixed = bits(50000);
    tape.insert(tape.end(), mixed.begin(), mixed.end());
    tape.push_back("#");
    for (int i = 0; i < 500; ++i) tape.push_back("c");
    tape.push_back("e");
    Write(dir, "walk",
          "(M,#,R,#,>)\n(M,0,M,0,<)\n(M,1,M,1,<)\n"
          "(R,0,R,0,>)\n(R,1,R,1,>)\n(R,#,C,#,>)\n"
          "(C,_,C,_,>)\n(C,c,L,_,<)\n(L,_,L,_,<)\n(L,#,M,#,<)\n",
          Cells(tape), 0);
  }
  // A binary counter counting up for ever (run to a step limit).
  Write(dir, "counter",
        "(A,_,B,_,<)\n(A,0,A,0,>)\n(A,1,A,1,>)\n(B,1,B,0,<)\n(B,0,A,1,>)\n(B,_,A,1,>)\n", "_\n",
        50'000'000);
  // A random table of 1,000 states over two symbols, every entry written.
  {
    std::string program;
    const char* syms[] = {"_", "1"};
    const char* moves[] = {"<", ">"};
    for (int q = 0; q < 1000; ++q)
      for (const char* s : syms)
        program += "(q" + std::to_string(q) + "," + s + ",q" + std::to_string(rng() % 1000) + "," +
                   syms[rng() % 2] + "," + moves[rng() % 2] + ")\n";
    Write(dir, "random1000", program, "_\n", 50'000'000);
  }
  // The five-state busy beaver.
  Write(dir, "busybeaver5",
        "(A,_,B,1,>)\n(A,1,C,1,<)\n(B,_,C,1,>)\n(B,1,B,1,>)\n(C,_,D,1,>)\n(C,1,E,_,<)\n"
        "(D,_,A,1,<)\n(D,1,D,1,<)\n(E,_,H,1,>)\n(E,1,A,_,<)\n",
        "_\n", 0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "classroom" && argc == 3) {
      Classroom(argv[2]);
      return 0;
    }
    if ((mode == "hand" || mode == "table") && argc == 5) {
      const auto rules = nastro::ReadProgramFile(argv[2]);
      const auto tape = nastro::ReadTapeFile(argv[3]);
      if (!rules || rules->empty() || !tape) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[2], argv[3]);
        return 2;
      }
      const TCompiled c = Compile(*rules, tape->Cells);
      const long long limit = std::stoll(argv[4]);
      if (mode == "hand")
        PrintHand(c, limit, stdout);
      else
        PrintTable(c, limit, stdout);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::fprintf(stderr,
               "usage: make_references classroom DIR | hand PROG TAPE N | table PROG TAPE N\n");
  return 2;
}
