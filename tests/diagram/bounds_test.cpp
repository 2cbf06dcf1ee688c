// The diagram's bounds, without a display: Graphviz's work in a child process that a limit,
// a newer request or a close ends (judged by order: the process is gone when the call
// returns), its failures as Italian messages, the size drawn and the size of a PNG.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagram/child.h"
#include "diagram/graph.h"
#include "diagram/layout.h"
#include "diagram/worker.h"

namespace nastro::diagram {
namespace {

// The address sanitizer's allocator does not fail cleanly under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

bool ProcessGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// states × symbols rules, each to a state further on: as many edges as rules.
std::vector<TRule> Program(int states, int symbols) {
  std::vector<TRule> rules;
  for (int i = 0; i < states; ++i)
    for (int k = 0; k < symbols; ++k)
      rules.push_back({"q" + std::to_string(i), "s" + std::to_string(k),
                       "q" + std::to_string((i + 1 + 7 * k) % states), "s0", ">"});
  return rules;
}

// The PNG's width and height, from its header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
  const auto at = [&](size_t i) {
    return static_cast<uint32_t>(
        static_cast<unsigned char>(png[i]) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
        static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]));
  };
  return {at(16), at(20)};
}

TEST(DiagramChild, HandsBackTheAnswerOrAnItalianFailure) {
  TChildLimits limits;
  limits.MemoryBytes = 64ull << 20;
  limits.CpuSeconds = 1;
  struct TCase {
    const char* Name;
    std::function<std::string()> Work;
    bool Ok;
    std::string Data;  // the answer, or a part of the message
  };
  const TCase cases[] = {
      {"answer", [] { return std::string("ab\0c", 4); }, true, std::string("ab\0c", 4)},
      {"large answer", [] { return std::string(5 << 20, 'x'); }, true, std::string(5 << 20, 'x')},
      {"Italian failure", []() -> std::string { throw std::runtime_error("non va"); }, false,
       "non va"},
      {"allocation failure", []() -> std::string { throw std::bad_alloc(); }, false,
       "Memoria insufficiente: Graphviz ha esaurito la memoria concessa al disegno (64 MB)."},
      // Beyond the memory limit, as Graphviz does when malloc fails: a message and exit(1).
      {"memory limit",
       []() -> std::string {
         std::vector<std::string> hog;
         for (;;) hog.emplace_back(1 << 20, 'x');
       },
       false, "memoria"},
      {"exit without answer", []() -> std::string { ::_exit(1); }, false,
       "Graphviz si è interrotto prima di finire, probabilmente per mancanza di memoria"},
      {"crash",
       []() -> std::string {
         std::raise(SIGSEGV);
         return "";
       },
       false, "Graphviz si è interrotto"},
      {"CPU limit",
       []() -> std::string {
         for (;;) asm volatile("");
       },
       false, "Graphviz non ha finito entro 1 secondi di calcolo."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (kAddressSanitizer && std::string(c.Name) == "memory limit") continue;
    TChildJob job;
    job.Start(c.Work, limits);
    const pid_t pid = job.Pid();
    const TChildOutcome outcome = job.Wait();
    EXPECT_EQ(outcome.Ok, c.Ok);
    if (c.Ok)
      EXPECT_EQ(outcome.Data, c.Data);
    else
      EXPECT_NE(outcome.Data.find(c.Data), std::string::npos) << outcome.Data;
    EXPECT_FALSE(job.Running());
    EXPECT_TRUE(ProcessGone(pid));  // reaped
  }
}

TEST(DiagramChild, KillEndsTheChildAtOnce) {
  TChildJob job;
  job.Start([]() -> std::string {
    for (;;) ::pause();
  });
  const pid_t first = job.Pid();
  EXPECT_FALSE(job.Poll().has_value());
  // A newer job ends the older one before it starts.
  job.Start([]() -> std::string {
    for (;;) ::pause();
  });
  EXPECT_TRUE(ProcessGone(first));
  const pid_t second = job.Pid();
  job.Kill();
  EXPECT_TRUE(ProcessGone(second));
  EXPECT_FALSE(job.Poll().has_value());
  pid_t third = -1;
  {
    TChildJob dropped;
    dropped.Start([]() -> std::string {
      for (;;) ::pause();
    });
    third = dropped.Pid();
    EXPECT_FALSE(ProcessGone(third));
  }
  EXPECT_TRUE(ProcessGone(third));  // destroying the job ends it
}

TEST(DiagramWorker, ALayoutBeyondItsMemoryIsAnItalianMessage) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator under a limit";
  TChildLimits limits;
  limits.MemoryBytes = 8ull << 20;  // far below what Graphviz needs for 400 edges
  TLayoutWorker worker(limits);
  worker.Submit(BuildDiagramGraph(Program(100, 4), "q0"));
  worker.WaitIdle();
  const std::optional<TLayoutResult> r = worker.Take();
  ASSERT_TRUE(r.has_value());
  EXPECT_NE(r->Error.find("memoria"), std::string::npos) << r->Error;
  EXPECT_EQ(r->Error.find("out of memory"), std::string::npos) << r->Error;
  EXPECT_TRUE(r->Layout.Nodes.empty());
}

TEST(DiagramWorker, ANewerRequestOrDestroyingEndsTheLayoutInProgress) {
  const TDiagramGraph large = BuildDiagramGraph(Program(400, 2), "q0");
  pid_t pid = -1;
  {
    TLayoutWorker worker;
    worker.Submit(large);
    pid = worker.ChildPid();
    ASSERT_GT(pid, 0);
    worker.Submit(BuildDiagramGraph({{"x", "1", "y", "1", ">"}}, "x"));
    EXPECT_TRUE(ProcessGone(pid));
    worker.Submit(large);
    pid = worker.ChildPid();
    EXPECT_FALSE(ProcessGone(pid));
  }
  EXPECT_TRUE(ProcessGone(pid));
}

TEST(DiagramLayout, ALayoutSurvivesTheTripThroughThePipe) {
  const TDiagramGraph g = BuildDiagramGraph(Program(6, 3), "q0");
  const TDiagramLayout layout = LayoutDiagram(g);
  const std::string bytes = EncodeLayout(layout);
  EXPECT_EQ(EncodeLayout(DecodeLayout(bytes)), bytes);
  EXPECT_EQ(DecodeLayout(bytes).Edges.size(), g.Edges.size());
  for (const size_t cut : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(DecodeLayout(std::string_view(bytes).substr(0, cut)), TDiagramError) << cut;
  EXPECT_THROW(DecodeLayout(bytes + "x"), TDiagramError);
  std::string huge = bytes;
  // The count of nodes (after three numbers, the font's name and one more number): more
  // than the bytes could hold.
  huge[3 * 8 + 8 + layout.FontFamily.size() + 8 + 6] = '\x7f';
  EXPECT_THROW(DecodeLayout(huge), TDiagramError);
}

TEST(DiagramLayout, BeyondTheSizeDrawnTheReasonIsGiven) {
  EXPECT_EQ(TooLargeToDraw(BuildDiagramGraph(Program(kMaxDrawnStates, 2), "q0")), std::nullopt);
  EXPECT_EQ(TooLargeToDraw(BuildDiagramGraph(Program(10, kMaxDrawnRules / 10), "q0")),
            std::nullopt);
  const std::optional<std::string> states =
      TooLargeToDraw(BuildDiagramGraph(Program(kMaxDrawnStates + 1, 1), "q0"));
  ASSERT_TRUE(states.has_value());
  EXPECT_EQ(*states,
            "Il diagramma non viene disegnato: il programma ha 501 stati e 501 regole, oltre il "
            "limite di 500 stati e 1.000 regole. Il comando «nastro-run --diagram FILE.dot "
            "PROGRAMMA.mdt» ne scrive il grafo in formato DOT, da aprire con altri programmi.");
  const std::optional<std::string> rules =
      TooLargeToDraw(BuildDiagramGraph(Program(10000, 2), "q0"));
  ASSERT_TRUE(rules.has_value());
  EXPECT_NE(rules->find("10.000 stati e 20.000 regole"), std::string::npos) << *rules;
}

TEST(DiagramLayout, APngIsScaledDownWithinItsPixelsOrRefused) {
  // A chain of 100 states is some 15,000 points wide: scaled down to the widest picture.
  std::vector<TRule> chain;
  for (int i = 0; i < 100; ++i)
    chain.push_back({"q" + std::to_string(i), "", "q" + std::to_string(i + 1), "1", ">"});
  const auto [w, h] = PngSize(RenderDiagram(BuildDiagramGraph(chain, "q0"), TDiagramFormat::Png));
  EXPECT_LE(w, kMaxPngSide);
  EXPECT_GE(w, kMaxPngSide - 2);
  EXPECT_GT(h, 0u);
  // Three times as long: unreadable even at the widest picture; SVG is offered instead.
  for (int i = 100; i < 300; ++i)
    chain.push_back({"q" + std::to_string(i), "", "q" + std::to_string(i + 1), "1", ">"});
  try {
    RenderDiagram(BuildDiagramGraph(chain, "q0"), TDiagramFormat::Png);
    ADD_FAILURE() << "an unreadable PNG was rendered";
  } catch (const TDiagramError& e) {
    EXPECT_NE(std::string(e.what()).find("Salvalo come SVG"), std::string::npos) << e.what();
  }
  // A small diagram keeps Graphviz's size.
  const auto [sw, sh] = PngSize(
      RenderDiagram(BuildDiagramGraph({{"a", "1", "b", "1", ">"}}, "a"), TDiagramFormat::Png));
  EXPECT_LT(sw, 400u);
  EXPECT_LT(sh, 400u);
}

}  // namespace
}  // namespace nastro::diagram
