/*
 * Holds the headless window's controls as plain values. Each file dialog answers at most once,
 * with the answer set beforehand. Message boxes are recorded so they can be inspected later.
 */
#include "app/HeadlessForm1View.h"

#include <algorithm>

namespace qkapp {

// Every edit starts with the window's initial text, as a newly created dialog would.
THeadlessForm1View::THeadlessForm1View() { FEdits.fill(kInitialEditText); }

// `at` throws std::out_of_range for an edit index outside the six.
std::string THeadlessForm1View::GetEditText(TForm1Edit edit) const { return FEdits.at(edit); }

void THeadlessForm1View::SetEditText(TForm1Edit edit, const std::string& text) { FEdits.at(edit) = text; }

bool THeadlessForm1View::ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) {
  if (!FOpenAnswer) return false;
  fileName = FOpenAnswer->first;
  filterIndex = FOpenAnswer->second;
  // One answer serves one dialog: a second open without a new SetOpenAnswer is a cancel.
  FOpenAnswer.reset();
  return true;
}

bool THeadlessForm1View::ExecuteSaveDialog(std::string& fileName) {
  if (!FSaveAnswer) return false;
  fileName = *FSaveAnswer;
  FSaveAnswer.reset();
  return true;
}

void THeadlessForm1View::ShowMessage(TMessageKind kind, const std::string& text, const std::string& caption) {
  FMessages.push_back(TRecordedMessage{kind, text, caption});
}

void THeadlessForm1View::SetOpenAnswer(std::string fileName, int32_t filterIndex) {
  FOpenAnswer.emplace(std::move(fileName), filterIndex);
}

void THeadlessForm1View::SetSaveAnswer(std::string fileName) { FSaveAnswer = std::move(fileName); }

// True when any recorded message is an error; warnings alone give false.
bool THeadlessForm1View::HasError() const {
  return std::any_of(FMessages.begin(), FMessages.end(),
                     [](const TRecordedMessage& m) { return m.Kind == TMessageKind::Error; });
}

}  // namespace qkapp
