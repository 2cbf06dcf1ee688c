// The words the window uses to explain a run: the step counter, why the machine stopped, and
// reading a step number typed into "Vai al passo".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/machine.h"
#include "ui/logic/run_state.h"

namespace nastro::ui {

// 47176870 → "47.176.870": groups of three digits joined by the Italian thousands separator.
std::string GroupThousands(int64_t n);
// "Passi: 47.176.870".
std::string StepsCaption(int64_t steps);
// "Nessuna regola per lo stato «H» con il simbolo «_»", the blank written "_"; with no state at
// all, that the initial state is missing.
std::string HaltText(const THalt& halt);
// "Ciclo infinito: dal passo μ la macchina ripete per sempre gli stessi λ passi"; a loop of one
// step repeats "lo stesso passo".
std::string LoopText(const TLoop& loop);
// What the explanation beside the state says for the label's tone: the halt's or the loop's
// words (when the machine gives them), nothing while it runs normally.
std::string ReasonText(TLabelTone tone, const std::optional<THalt>& halt,
                       const std::optional<TLoop>& loop);

// The explanation once the head has been on every cell of the circular tape: `reason` followed by
// "la testina ha fatto il giro del nastro (99.999 celle)"; `reason` as it is otherwise.
std::string WithTapeRound(std::string reason, bool wentRound);

// "Punto di arresto: la regola della riga N sta per essere applicata" (N counted from 1).
std::string StopPointText(int32_t row);

// A step number as typed: digits, optionally grouped with "." (or spaces) as the counter shows
// them, blanks around; nothing for anything else. Numbers too large for the counter give the
// largest one, which the caller brings down to the last step reached.
std::optional<int64_t> ParseStepNumber(std::string_view text);

}  // namespace nastro::ui
