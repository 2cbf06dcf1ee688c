#include "ui/check/check_window.h"

#include <algorithm>
#include <utility>

namespace nastro::ui {

namespace {

// Columns of the table.
enum { colMark, colLine, colInput, colExpected, colGot, colSteps };

constexpr int kWidth = 760, kHeight = 480;

}  // namespace

TfrmCheck::TfrmCheck()
    : TForm(kWidth, kHeight, 14),
      lblCount(*this),
      lblHint(*this),
      lvCases(*this, {"Esito", "Riga", "Ingresso", "Atteso", "Ottenuto", "Passi"}),
      lblUnused(*this),
      btnClose(*this) {
  SetCaption("Verifica");
  SetMinSize(480, 300);
  SetCentred();

  lblCount.SetFontHeight(22);
  lblCount.SetBounds(12, 10, 400, 30);
  lblHint.SetCaption("Doppio clic su una riga: il suo ingresso va sul nastro, pronto per «Passo».");
  lblHint.SetBounds(12, 44, 600, 20);
  lvCases.SetBounds(12, 68, kWidth - 24, kHeight - 68 - 100);
  lvCases.SetAnchors(akLeft | akTop | akRight | akBottom);
  lblUnused.SetAutoSize(false);
  lblUnused.SetBounds(12, kHeight - 96, kWidth - 24, 48);
  lblUnused.SetAnchors(akLeft | akRight | akBottom);
  // The rules never used may be many: the label breaks its lines at the spaces.
  gtk_label_set_line_wrap(GTK_LABEL(lblUnused.Label()), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(lblUnused.Label()), PANGO_WRAP_WORD_CHAR);
  gtk_widget_set_size_request(lblUnused.Label(), kWidth - 24, -1);
  btnClose.SetCaption("Chiudi");
  btnClose.SetBounds(kWidth - 132, kHeight - 42, 120, 32);
  btnClose.SetAnchors(akRight | akBottom);
  SetTabOrder({&lvCases, &btnClose});

  btnClose.OnClick = [this] { btnCloseClick(); };
  lvCases.OnDblClick = [this](int row) {
    if (OnCaseChosen && row >= 0 && row < static_cast<int>(Results().size())) OnCaseChosen(row);
  };
  OnClose = [this] { FormClose(); };
  OnResize = [this] {
    gtk_widget_set_size_request(lblUnused.Label(), std::max(lblUnused.Width(), 1), -1);
  };
  tmrPoll.SetInterval(50);
  tmrPoll.OnTimer = [this] { tmrPollTimer(); };
}

TfrmCheck::~TfrmCheck() {
  tmrPoll.SetEnabled(false);
  FCheck.reset();  // stops and waits for the threads before the widgets go
  DestroyHandle();
}

void TfrmCheck::Start(const std::string& casesName, std::vector<TRule> rules,
                      std::vector<TCase> cases, const TCheckOptions& options) {
  Stop();
  FCheck.reset();
  FShown = false;
  SetCaption("Verifica \u2014 " + casesName);
  lvCases.Clear();
  lblCount.SetFontColor(0x000000);
  lblCount.SetCaption(kRunningText);
  lblUnused.SetCaption("");
  FCheck = std::make_unique<TBackgroundCheck>(std::move(rules), std::move(cases), options);
  tmrPoll.SetEnabled(true);
}

void TfrmCheck::Stop() {
  if (!Running()) return;
  tmrPoll.SetEnabled(false);
  FCheck->Stop();
  // Every case may have run just before the request.
  if (FCheck->Done())
    ShowResults();
  else
    lblCount.SetCaption(kStoppedText);
}

const std::vector<TCase>& TfrmCheck::Cases() const {
  static const std::vector<TCase> none;
  return FCheck ? FCheck->Cases() : none;
}

const std::vector<TCaseResult>& TfrmCheck::Results() const {
  static const std::vector<TCaseResult> none;
  return FShown ? FCheck->Results() : none;
}

std::string TfrmCheck::StartState() const {
  return FCheck && !FCheck->Rules().empty() ? FCheck->Rules().front().CurState : "";
}

void TfrmCheck::tmrPollTimer() {
  if (!FCheck || !FCheck->Done()) return;
  tmrPoll.SetEnabled(false);
  ShowResults();
}

void TfrmCheck::ShowResults() {
  const std::vector<TCase>& cases = FCheck->Cases();
  const std::vector<TCaseResult>& results = FCheck->Results();
  int passed = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCaseResult& got = results[i];
    passed += got.Passed ? 1 : 0;
    const int row =
        lvCases.AddRow({got.Passed ? kPassedMark : kFailedMark, std::to_string(cases[i].Line),
                        CaseInputText(cases[i]), CaseExpectedText(cases[i]), CaseGotText(got),
                        std::to_string(got.Steps)});
    lvCases.SetCellStyle(row, colMark, got.Passed ? clCasePassed : clCaseFailed, true);
  }
  lblCount.SetCaption("Superati " + std::to_string(passed) + " su " + std::to_string(cases.size()));
  lblCount.SetFontColor(passed == static_cast<int>(cases.size()) ? clCasePassed : clCaseFailed);

  const std::vector<TRule>& rules = FCheck->Rules();
  const std::vector<size_t> unused = UnusedRules(results, rules.size());
  std::string text = "Regole mai usate:";
  for (size_t rule : unused) text += " " + RuleText(rules[rule]);
  if (unused.empty()) text += " nessuna";
  lblUnused.SetCaption(text);
  FShown = true;
}

void TfrmCheck::btnCloseClick() {
  FormClose();
}

void TfrmCheck::FormClose() {
  Stop();
  Hide();
}

}  // namespace nastro::ui
