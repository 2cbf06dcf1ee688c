/*
 * Builds the Italian texts that explain a run: step counts with dot-grouped thousands, the halt
 * and loop reasons, the tape-round warning and the stop point. It also reads back a step number
 * typed into "Vai al passo". GroupThousands formats every number shown here, and ParseStepNumber
 * accepts that same grouped form, so a counter's text typed back reads as the same number.
 * ReasonText gives the halt or loop words only when the label's tone matches and the machine
 * supplies the matching record.
 */
#include "ui/logic/run_texts.h"

#include <limits>
#include <string>

#include "core/text.h"

namespace nastro::ui {

std::string GroupThousands(int64_t n) {
  const bool negative = n < 0;
  // Through unsigned, so that the most negative number has a magnitude too.
  uint64_t m = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string out;
  int digits = 0;
  do {
    // A dot goes in before every fourth, seventh, ... digit counted from the right: 1234567 builds
    // "7", "67", "567", then ".567" and "4.567", ending as "1.234.567".
    if (digits > 0 && digits % 3 == 0) out.insert(out.begin(), '.');
    out.insert(out.begin(), static_cast<char>('0' + m % 10));
    m /= 10;
    ++digits;
  } while (m != 0);
  if (negative) out.insert(out.begin(), '-');
  return out;
}

std::string StepsCaption(int64_t steps) {
  return "Passi: " + GroupThousands(steps);
}

std::string HaltText(const THalt& halt) {
  // No state at all is the commonest beginner's slip: name it rather than quote an empty name.
  if (halt.State.empty())
    return "Manca lo stato iniziale: scegline uno nella casella «Stato iniziale»";
  return "Nessuna regola per lo stato «" + halt.State + "» con il simbolo «" +
         std::string(WrittenSymbol(halt.Symbol)) + "»";
}

std::string LoopText(const TLoop& loop) {
  const std::string start = "Ciclo infinito: dal passo " + GroupThousands(loop.Mu);
  if (loop.Lambda == 1) return start + " la macchina ripete per sempre lo stesso passo";
  return start + " la macchina ripete per sempre gli stessi " + GroupThousands(loop.Lambda) +
         " passi";
}

std::string ReasonText(TLabelTone tone, const std::optional<THalt>& halt,
                       const std::optional<TLoop>& loop) {
  if (tone == TLabelTone::Halted && halt) return HaltText(*halt);
  if (tone == TLabelTone::Looping && loop) return LoopText(*loop);
  return {};
}

std::string WithTapeRound(std::string reason, bool wentRound) {
  if (!wentRound) return reason;
  const std::string round =
      "la testina ha fatto il giro del nastro (" + GroupThousands(TapeLength) + " celle)";
  if (reason.empty()) return "Attenzione: " + round;
  return reason + "; " + round;
}

std::string StopPointText(int32_t row) {
  return "Punto di arresto: la regola della riga " + std::to_string(row) +
         " sta per essere applicata";
}

std::optional<int64_t> ParseStepNumber(std::string_view text) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  int64_t n = 0;
  bool digit = false;
  char previous = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      const int d = c - '0';
      // Saturates at the int64 maximum instead of overflowing; the test is exact, because n * 10 +
      // d exceeds kMax just when n exceeds (kMax - d) / 10 in integer division.
      n = n > (kMax - d) / 10 ? kMax : n * 10 + d;
      digit = true;
    } else if ((c == '.' || c == ' ') && previous >= '0' && previous <= '9') {
      // A separator only between digits.
    } else {
      return std::nullopt;
    }
    previous = c;
  }
  // Rejects empty text and a trailing separator, so "1.234." gives nothing while "1.234" gives
  // 1234.
  if (!digit || !(previous >= '0' && previous <= '9')) return std::nullopt;
  return n;
}

}  // namespace nastro::ui
