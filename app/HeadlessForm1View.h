// A converter window without a screen: the controls are plain values, the file dialogs
// answer with the files set beforehand, and message boxes are recorded.
//
// The command line runs the window's workflow on it; tests use it to drive the
// workflow and read the fields back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/Form1View.h"

namespace qkapp {

struct TRecordedMessage {
  TMessageKind Kind;
  std::string Text;
  std::string Caption;
};

class THeadlessForm1View : public IForm1View {
 public:
  THeadlessForm1View();

  std::string GetEditText(TForm1Edit edit) const override;
  void SetEditText(TForm1Edit edit, const std::string& text) override;
  int32_t GetPageSizeIndex() const override { return FPageSizeIndex; }
  void SetPageSizeIndex(int32_t index) override { FPageSizeIndex = index; }
  int32_t GetOrientationIndex() const override { return FOrientationIndex; }
  void SetOrientationIndex(int32_t index) override { FOrientationIndex = index; }
  void SetSaveEnabled(bool enabled) override { FSaveEnabled = enabled; }
  bool GetSaveEnabled() const override { return FSaveEnabled; }
  bool ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) override;
  bool ExecuteSaveDialog(std::string& fileName) override;
  void ShowMessage(TMessageKind kind, const std::string& text, const std::string& caption) override;

  // What the next open dialog answers; cleared after use (then the dialog is cancelled).
  void SetOpenAnswer(std::string fileName, int32_t filterIndex);
  // What the next save dialog answers; cleared after use.
  void SetSaveAnswer(std::string fileName);

  const std::vector<TRecordedMessage>& Messages() const { return FMessages; }
  void ClearMessages() { FMessages.clear(); }
  bool HasError() const;

 private:
  std::array<std::string, kForm1EditCount> FEdits;
  int32_t FPageSizeIndex = kInitialPageSizeIndex;
  int32_t FOrientationIndex = kInitialOrientationIndex;
  bool FSaveEnabled = false;
  std::optional<std::pair<std::string, int32_t>> FOpenAnswer;
  std::optional<std::string> FSaveAnswer;
  std::vector<TRecordedMessage> FMessages;
};

}  // namespace qkapp
