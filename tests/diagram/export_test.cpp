// "nastro-run --diagram" as a script sees it: the files it writes and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/files/temp_dir.h"
#include "tests/support/run_process.h"

namespace nastro {
namespace {

using test::TTempDir;

using TResult = test::TRunResult;

TResult RunNastro(const std::vector<std::string>& args) {
  return test::RunProgram(NASTRO_RUN, args);
}

// The <title> of every group of this class ("node" or "edge"), in order.
std::vector<std::string> Titles(const std::string& svg, const std::string& kind) {
  std::vector<std::string> titles;
  const std::regex group("class=\"" + kind + "\">\\s*<title>([^<]*)</title>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), group); it != std::sregex_iterator();
       ++it)
    titles.push_back((*it)[1]);
  return titles;
}

// "(c,1,c,0,<)"-style rules of increment.mdt: states r, c, h; pairs r-r, r-c, c-c, c-h.
const std::string kProgram = NASTRO_RUNNER_FIXTURES "/increment.mdt";

TEST(DiagramExport, SvgHasOneNodePerStateAndOneEdgePerPair) {
  TTempDir dir;
  const std::string out = dir.File("diagramma.svg");
  const TResult r = RunNastro({"--diagram", out, kProgram});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::string svg = dir.Read("diagramma.svg");
  // Well formed: xmllint when present, else at least the root element closes.
  if (::access("/usr/bin/xmllint", X_OK) == 0) {
    EXPECT_EQ(std::system(("/usr/bin/xmllint --noout " + out).c_str()), 0);
  }
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_TRUE(svg.rfind("</svg>") != std::string::npos);
  // The initial state's arrow starts at a dot of its own ("inizio").
  EXPECT_EQ(Titles(svg, "node"), (std::vector<std::string>{"r", "c", "h", "inizio"}));
  EXPECT_EQ(Titles(svg, "edge"),
            (std::vector<std::string>{"r&#45;&gt;r", "r&#45;&gt;c", "c&#45;&gt;c", "c&#45;&gt;h",
                                      "inizio&#45;&gt;r"}));
  // Each rule is one label line; the blank is "_".
  EXPECT_NE(svg.find(">_ → _, &lt;<"), std::string::npos);
}

TEST(DiagramExport, PngAndDotByExtension) {
  TTempDir dir;
  ASSERT_EQ(RunNastro({"--diagram=" + dir.File("d.png"), kProgram}).Status, 0);
  EXPECT_TRUE(dir.Read("d.png").starts_with("\x89PNG\r\n\x1a\n"));
  ASSERT_EQ(RunNastro({"--diagram", dir.File("d.DOT"), kProgram}).Status, 0);
  const std::string dot = dir.Read("d.DOT");
  EXPECT_TRUE(dot.starts_with("digraph")) << dot;
  EXPECT_NE(dot.find("r -> c"), std::string::npos) << dot;
  EXPECT_NE(dot.find(R"(label="_ → _, <\l")"), std::string::npos) << dot;
}

TEST(DiagramExport, RefusesWithStatusTwo) {
  TTempDir dir;
  const std::string bad = dir.Write("bad.mdt", "(r,1,r\n");
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;  // part of the message
  };
  const TCase cases[] = {
      {{"--diagram", dir.File("d.jpg"), kProgram}, "Uso: nastro-run"},
      {{"--diagram", dir.File("d.svg")}, "manca il file del programma"},
      {{"--diagram"}, "manca il valore di --diagram"},
      {{"--diagram", dir.File("d.svg"), kProgram, kProgram}, "solo il file del programma"},
      {{"--diagram", dir.File("d.svg"), "--max-steps", "3", kProgram}, "solo il file"},
      {{"--diagram", dir.File("d.svg"), bad}, "Errore nel caricamento del programma."},
      {{"--diagram", dir.File("d.svg"), dir.File("none.mdt")}, "none.mdt"},
      {{"--diagram", dir.File("no/d.svg"), kProgram}, "no/d.svg"},
  };
  for (const TCase& c : cases) {
    const TResult r = RunNastro(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args.back();
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"bad.mdt"});
}

// As every other save: a link is followed and stays, a replaced file keeps its mode,
// and what is not a regular file is refused and left alone.
TEST(DiagramExport, WritesLikeEverySave) {
  TTempDir dir;
  dir.Write("real.dot", "old");
  ASSERT_EQ(::chmod(dir.File("real.dot").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.dot", dir.File("link.dot").c_str()), 0);
  ASSERT_EQ(RunNastro({"--diagram", dir.File("link.dot"), kProgram}).Status, 0);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("link.dot").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(dir.Read("real.dot").starts_with("digraph"));
  ASSERT_EQ(::stat(dir.File("real.dot").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(::mkfifo(dir.File("pipe.dot").c_str(), 0600), 0);
  const TResult r = RunNastro({"--diagram", dir.File("pipe.dot"), kProgram});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("pipe.dot"), std::string::npos) << r.Err;
  ASSERT_EQ(::lstat(dir.File("pipe.dot").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A program of `states` states and two rules each, to states further on.
std::string WriteProgram(TTempDir& dir, const std::string& name, int states) {
  std::ofstream text(dir.File(name));
  for (int i = 0; i < states; ++i)
    text << "(q" << i << ",_,q" << (i + 1) % states << ",1,>)\n(q" << i << ",1,q"
         << (7 * i + 3) % states << ",_,<)\n";
  return dir.File(name);
}

// Beyond the size drawn no layout is started: the reason at once, the DOT text still
// written for other tools.
TEST(DiagramExport, AProgramBeyondTheSizeDrawnIsRefusedButWrittenAsDot) {
  TTempDir dir;
  const std::string big = WriteProgram(dir, "big.mdt", 10000);
  for (const char* name : {"d.svg", "d.png"}) {
    const TResult r = RunNastro({"--diagram", dir.File(name), big});
    EXPECT_EQ(r.Status, 2) << name;
    EXPECT_EQ(r.Err,
              "Il diagramma non viene disegnato: il programma ha 10.000 stati e 20.000 regole, "
              "oltre il limite di 500 stati e 1.000 regole. Il comando «nastro-run --diagram "
              "FILE.dot PROGRAMMA.mdt» ne scrive il grafo in formato DOT, da aprire con altri "
              "programmi.\n");
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.mdt"});
  const TResult r = RunNastro({"--diagram", dir.File("d.dot"), big});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string dot = dir.Read("d.dot");
  EXPECT_NE(dot.find("q9999 -> q0"), std::string::npos);
}

// Under any address-space limit the command ends with 0 or 2 and an Italian message,
// never a crash, an abort or Graphviz's English.
TEST(DiagramExport, UnderMemoryLimitsAnItalianMessageAndStatusTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
#endif
  TTempDir dir;
  const std::string program = WriteProgram(dir, "p.mdt", 300);
  int refused = 0;
  for (const rlim_t mb : {30, 45, 60, 90, 120, 180}) {
    for (const char* name : {"d.svg", "d.png"}) {
      SCOPED_TRACE(std::to_string(mb) + " MB, " + name);
      const TResult r = test::RunProgram(NASTRO_RUN, {"--diagram", dir.File(name), program},
                                         {.Folder = "", .AddressSpace = mb << 20});
      ASSERT_TRUE(r.Status == 0 || r.Status == 2) << r.Status << " " << r.Err;
      EXPECT_EQ(r.Err.find("out of memory"), std::string::npos) << r.Err;
      EXPECT_EQ(r.Err.find("(null)"), std::string::npos) << r.Err;
      // Refused for want of memory, or (with memory enough) as a PNG too large to read.
      if (r.Status == 2) {
        ++refused;
        EXPECT_TRUE(r.Err.find("emoria") != std::string::npos ||
                    r.Err.find("Salvalo come SVG") != std::string::npos)
            << r.Err;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace nastro
