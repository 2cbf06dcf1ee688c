// The counter's, the halt's and the loop's words, and step numbers as typed.
#include "ui/logic/run_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace nastro::ui {
namespace {

TEST(RunTexts, NumbersAreGroupedByThreesWithDots) {
  struct TCase {
    int64_t N;
    const char* Text;
  };
  // Both int64 limits are included; the minimum's magnitude has no positive int64, so its expected
  // text pins down the sign handling at that edge.
  for (const TCase& c : {TCase{0, "0"}, TCase{7, "7"}, TCase{999, "999"}, TCase{1000, "1.000"},
                         TCase{99999, "99.999"}, TCase{47176870, "47.176.870"},
                         TCase{1000000000000, "1.000.000.000.000"}, TCase{-1234, "-1.234"},
                         TCase{std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807"},
                         TCase{std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"}})
    EXPECT_EQ(GroupThousands(c.N), c.Text);
  EXPECT_EQ(StepsCaption(47176870), "Passi: 47.176.870");
  EXPECT_EQ(StepsCaption(0), "Passi: 0");
}

TEST(RunTexts, WhyTheMachineStopped) {
  // The empty symbol is named «_» in the words, while a symbol such as "1" is named as it is.
  EXPECT_EQ(HaltText({"H", ""}), "Nessuna regola per lo stato «H» con il simbolo «_»");
  EXPECT_EQ(HaltText({"q0", "1"}), "Nessuna regola per lo stato «q0» con il simbolo «1»");
  // No state at all: the initial state was never chosen.
  EXPECT_EQ(HaltText({"", "0"}),
            "Manca lo stato iniziale: scegline uno nella casella «Stato iniziale»");
  // A cycle of one step switches to the singular wording, as {3, 1, 4} below shows; larger counts
  // are said with their thousands grouped.
  EXPECT_EQ(LoopText({12345, 99999, 212343}),
            "Ciclo infinito: dal passo 12.345 la macchina ripete per sempre gli stessi 99.999 "
            "passi");
  EXPECT_EQ(LoopText({0, 2, 2}),
            "Ciclo infinito: dal passo 0 la macchina ripete per sempre gli stessi 2 passi");
  EXPECT_EQ(LoopText({3, 1, 4}),
            "Ciclo infinito: dal passo 3 la macchina ripete per sempre lo stesso passo");

  // Round the circular tape: said after the halt's or the loop's words, or alone.
  EXPECT_EQ(WithTapeRound("", false), "");
  // With no preceding words the round is its own "Attenzione:" sentence; after other words it is
  // joined with "; " and a lower-case start, and false leaves the text unchanged.
  EXPECT_EQ(WithTapeRound("", true),
            "Attenzione: la testina ha fatto il giro del nastro (99.999 celle)");
  EXPECT_EQ(WithTapeRound(HaltText({"H", ""}), true),
            "Nessuna regola per lo stato «H» con il simbolo «_»; la testina ha fatto il giro del "
            "nastro (99.999 celle)");
  EXPECT_EQ(WithTapeRound(HaltText({"H", ""}), false), HaltText({"H", ""}));

  // The words follow the label: nothing while the machine runs normally.
  const THalt halt{"H", ""};
  const TLoop loop{0, 2, 2};
  // ReasonText gives words only when the tone has its matching reason present: Halted needs a halt
  // and Looping needs a loop, otherwise the result is empty.
  EXPECT_EQ(ReasonText(TLabelTone::Halted, halt, std::nullopt), HaltText(halt));
  EXPECT_EQ(ReasonText(TLabelTone::Looping, std::nullopt, loop), LoopText(loop));
  EXPECT_EQ(ReasonText(TLabelTone::Normal, halt, loop), "");
  EXPECT_EQ(ReasonText(TLabelTone::Halted, std::nullopt, loop), "");
  EXPECT_EQ(ReasonText(TLabelTone::Looping, halt, std::nullopt), "");
}

TEST(RunTexts, StepNumbersAsTyped) {
  struct TCase {
    const char* Text;
    std::optional<int64_t> Step;
  };
  // ParseStepNumber trims outer blanks, accepts dots or spaces between digit groups and leading
  // zeros, and saturates at the int64 maximum; empty text, a minus sign, trailing junk, a dot at
  // either end, doubled dots and commas all give no value.
  const TCase cases[] = {
      {"0", 0},
      {"47", 47},
      {" 47176870 ", 47176870},
      {"47.176.870", 47176870},
      {"47 176 870", 47176870},
      {"007", 7},
      {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-3", std::nullopt},
      {"4x", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {"1..000", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseStepNumber(c.Text), c.Step) << '"' << c.Text << '"';
}

}  // namespace
}  // namespace nastro::ui
