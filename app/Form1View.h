// The toolkit side of the converter window: its edits, page-size list, orientation
// group, save button, file dialogs and message boxes.
//
// `TForm1` reads and writes its controls only through this interface, so the same
// workflow runs in the Qt dialog, in the command line and in tests. A view reports the
// user's actions by calling the window's handlers; changes that the window makes
// itself through the setters raise no handler (the window runs the change logic it
// needs on its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qkapp {

// The six millimetre edits of the window.
enum TForm1Edit : int32_t { txtWidth = 0, txtHeight, txtLeft, txtTop, txtRight, txtBottom };
inline constexpr int32_t kForm1EditCount = 6;

// What the controls hold when the window is created, before `FormCreate` runs.
inline constexpr const char* kInitialEditText = "20";
inline constexpr int32_t kInitialPageSizeIndex = 0;
inline constexpr int32_t kInitialOrientationIndex = 0;

// Items of the page-size list; index 5 is "User defined".
inline constexpr const char* kPageSizeItems[] = {"A4", "A5", "A3", "Letter", "Legal", "User defined"};
inline constexpr int32_t kPageSizeUserDefined = 5;
// Items of the orientation group.
inline constexpr int32_t kOrientationPortrait = 0;
inline constexpr int32_t kOrientationLandscape = 1;

// Filter indices of the open dialog (counted from 1).
inline constexpr int32_t kOpenFilterRTF = 1;
inline constexpr int32_t kOpenFilterQKF = 2;

enum class TMessageKind { Error, Warning };

class IForm1View {
 public:
  virtual ~IForm1View() = default;

  // Text of a millimetre edit, UTF-8.
  virtual std::string GetEditText(TForm1Edit edit) const = 0;
  virtual void SetEditText(TForm1Edit edit, const std::string& text) = 0;
  // Selected item of the page-size list (0..5).
  virtual int32_t GetPageSizeIndex() const = 0;
  virtual void SetPageSizeIndex(int32_t index) = 0;
  // Selected item of the orientation group (0 portrait, 1 landscape).
  virtual int32_t GetOrientationIndex() const = 0;
  virtual void SetOrientationIndex(int32_t index) = 0;
  virtual void SetSaveEnabled(bool enabled) = 0;
  virtual bool GetSaveEnabled() const = 0;

  // The open dialog: false when cancelled; otherwise the chosen file and the filter
  // index (1 RTF, 2 QKF).
  virtual bool ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) = 0;
  // The save dialog: false when cancelled; otherwise the chosen file.
  virtual bool ExecuteSaveDialog(std::string& fileName) = 0;
  // A message box with the error or warning icon.
  virtual void ShowMessage(TMessageKind kind, const std::string& text, const std::string& caption) = 0;
};

}  // namespace qkapp
