// The converter window in Qt 6 Widgets.
//
// A fixed-size dialog window with the converter's controls at their places; every user
// action goes to the toolkit-free `TForm1`, which reads and writes the controls through
// this class's `IForm1View` side. The controls are public so that tests can drive them
// as a user would.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "app/ConverterServices.h"
#include "app/Form1View.h"
#include "app/Unit1.h"

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qkapp {

inline constexpr const char* kForm1Caption = "PaxPDF + TQuillet Demo";
inline constexpr int kForm1ClientWidth = 374;
inline constexpr int kForm1ClientHeight = 257;

class TForm1Window : public QWidget, public IForm1View {
 public:
  explicit TForm1Window(TConverterServices services, QWidget* parent = nullptr);
  ~TForm1Window() override;

  TForm1& Form() { return *FForm; }

  // Opens a document as the open dialog would, for a file named on the command line or
  // dropped on the window.
  void OpenDocument(const QString& fileName);
  // Opens the first file argument after the program name (none: nothing happens).
  void OpenFromArguments(const QStringList& arguments);

  // IForm1View
  std::string GetEditText(TForm1Edit edit) const override;
  void SetEditText(TForm1Edit edit, const std::string& text) override;
  int32_t GetPageSizeIndex() const override;
  void SetPageSizeIndex(int32_t index) override;
  int32_t GetOrientationIndex() const override;
  void SetOrientationIndex(int32_t index) override;
  void SetSaveEnabled(bool enabled) override;
  bool GetSaveEnabled() const override;
  bool ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) override;
  bool ExecuteSaveDialog(std::string& fileName) override;
  void ShowMessage(TMessageKind kind, const std::string& text, const std::string& caption) override;

  QPushButton* btnOpenFile;
  QPushButton* btnSavePDF;
  QGroupBox* gbPageSize;
  QLabel* Label1;
  QComboBox* cmbPageSize;
  QLabel* Label8;
  QLabel* Label9;
  QLineEdit* txtWidth;
  QLineEdit* txtHeight;
  QGroupBox* gbMargins;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* txtLeft;
  QLineEdit* txtTop;
  QLineEdit* txtRight;
  QLineEdit* txtBottom;
  QGroupBox* rgPageOrientation;
  QRadioButton* rbPortrait;
  QRadioButton* rbLandscape;
  QFileDialog* OpenDialog1;
  QFileDialog* SaveDialog1;

 protected:
  // A local file dragged over the window may be dropped; the first one is opened.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QLineEdit* Edit(TForm1Edit edit) const;
  // Runs a handler; an exception that escapes it is shown as the application shows any
  // unhandled error: a message box with its text and the error icon.
  template <typename F>
  void Guarded(F handler);

  std::unique_ptr<TForm1> FForm;
};

}  // namespace qkapp
