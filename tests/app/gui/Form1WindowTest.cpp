// The converter dialog on Qt's offscreen platform: its controls, and the workflow
// driven through them with the keyboard and the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "FakeConverter.h"
#include "app/gui/Form1Window.h"

namespace qkapp {
namespace {

using testing::FakeWorld;

// The dialog with its file dialogs answered and its message boxes recorded.
class TestWindow : public TForm1Window {
 public:
  using TForm1Window::TForm1Window;
  // Stands in for the open dialog. An empty OpenFile answers as a cancelled dialog and returns
  // false. Otherwise OpenFile and OpenFilter are handed back as the user's choice.
  bool ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) override {
    if (OpenFile.empty()) return false;
    fileName = OpenFile;
    filterIndex = OpenFilter;
    return true;
  }
  // The name is written back even when it is empty, but only a non-empty SaveFile counts as a
  // confirmed save.
  bool ExecuteSaveDialog(std::string& fileName) override {
    fileName = SaveFile;
    return !SaveFile.empty();
  }
  // Records each message instead of opening a modal box, so a test can count and read the messages
  // without the click blocking.
  void ShowMessage(TMessageKind kind, const std::string& text, const std::string& caption) override {
    Shown.push_back({kind, text, caption});
  }
  std::string OpenFile;
  // Defaults to the RTF filter, so tests that set only OpenFile load through the RTF path, as the
  // LoadRTF log lines below show.
  int32_t OpenFilter = kOpenFilterRTF;
  std::string SaveFile;
  struct Box {
    TMessageKind Kind;
    std::string Text, Caption;
  };
  std::vector<Box> Shown;
};

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Replaces the text the way a user would: focus, Ctrl+A to select all, Backspace to clear, then
// each character typed. Handlers that react to edits therefore see every intermediate value;
// typing "216" passes through "2" and "21".
void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// Uses empty services, so this only pins the layout, captions, accelerator buddies, combo items
// and start state that the constructor builds.
TEST(Form1Window, HasTheConvertersControlsAtTheirPlaces) {
  TForm1Window w(TConverterServices{});
  EXPECT_EQ(w.windowTitle(), "PaxPDF + TQuillet Demo");
  EXPECT_EQ(w.size(), QSize(374, 257));
  EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the window has a fixed size";
  EXPECT_EQ(w.font().family(), "Tahoma");
  EXPECT_EQ(w.font().pointSize(), 8);

  struct Control {
    QWidget* widget;
    QRect geometry;
    QString caption;
  };
  // geometry() is relative to the parent widget, which is why the combo and the edits have small
  // offsets rather than window coordinates.
  const Control controls[] = {
      {w.btnOpenFile, QRect(16, 8, 75, 25), "Open..."},
      {w.btnSavePDF, QRect(97, 8, 75, 25), "Save PDF..."},
      {w.gbPageSize, QRect(16, 39, 162, 129), "Page size, mm"},
      {w.cmbPageSize, QRect(13, 43, 134, 21), ""},
      {w.txtWidth, QRect(61, 71, 80, 21), ""},
      {w.txtHeight, QRect(61, 94, 80, 21), ""},
      {w.gbMargins, QRect(184, 39, 174, 129), "Margins, mm"},
      {w.txtLeft, QRect(71, 20, 80, 21), ""},
      {w.txtTop, QRect(71, 43, 80, 21), ""},
      {w.txtRight, QRect(71, 67, 80, 21), ""},
      {w.txtBottom, QRect(71, 91, 80, 21), ""},
      {w.rgPageOrientation, QRect(16, 174, 342, 60), "Page orientation"},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.widget->geometry(), c.geometry) << c.caption.toStdString();
    // Only buttons and group boxes carry a caption to compare. For the combo and the edits, the
    // empty caption only labels a failed geometry check.
    if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
      EXPECT_EQ(b->text(), c.caption);
    } else if (auto* g = qobject_cast<QGroupBox*>(c.widget)) {
      EXPECT_EQ(g->title(), c.caption);
    }
  }

  struct Label {
    QLabel* label;
    QPoint pos;
    QString caption;
    QWidget* focus;
  };
  // The & in each caption marks its Alt accelerator, and the buddy is the widget that accelerator
  // moves focus to.
  const Label labels[] = {
      {w.Label1, QPoint(13, 22), "Page &size:", w.cmbPageSize},
      {w.Label8, QPoint(13, 75), "&Width:", w.txtWidth},
      {w.Label9, QPoint(13, 98), "&Height:", w.txtHeight},
      {w.Label2, QPoint(23, 24), "&Left:", w.txtLeft},
      {w.Label3, QPoint(23, 47), "&Top:", w.txtTop},
      {w.Label4, QPoint(23, 71), "&Right:", w.txtRight},
      {w.Label5, QPoint(23, 95), "&Bottom:", w.txtBottom},
  };
  for (const Label& l : labels) {
    EXPECT_EQ(l.label->pos(), l.pos) << l.caption.toStdString();
    EXPECT_EQ(l.label->text(), l.caption);
    EXPECT_EQ(l.label->buddy(), l.focus) << l.caption.toStdString();
  }
  EXPECT_EQ(w.rbPortrait->text(), "&Portrait");
  EXPECT_EQ(w.rbLandscape->text(), "L&andscape");
  EXPECT_EQ(w.rbPortrait->parentWidget(), w.rgPageOrientation);
  // Portrait's right edge must end before Landscape's left edge, so the group lays the two buttons
  // side by side rather than stacked.
  EXPECT_LT(w.rbPortrait->x() + w.rbPortrait->width(), w.rbLandscape->x()) << "two columns";

  // An ASSERT, so the loop below never asks for an item past the end of the list.
  ASSERT_EQ(w.cmbPageSize->count(), 6);
  const char* items[] = {"A4", "A5", "A3", "Letter", "Legal", "User defined"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.cmbPageSize->itemText(i), items[i]);
  EXPECT_FALSE(w.cmbPageSize->isEditable());

  // The start state: A4, 20 mm margins, portrait, nothing to save.
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 0);
  // 210 x 297 mm is the A4 size, matching index 0 above.
  EXPECT_EQ(Text(w.txtWidth), "210");
  EXPECT_EQ(Text(w.txtHeight), "297");
  for (QLineEdit* e : {w.txtLeft, w.txtTop, w.txtRight, w.txtBottom}) EXPECT_EQ(Text(e), "20");
  EXPECT_TRUE(w.rbPortrait->isChecked());
  // Save stays disabled until a document has been opened.
  EXPECT_FALSE(w.btnSavePDF->isEnabled());
}

// The window is shown and activated first because Alt shortcuts only reach a window that has
// keyboard focus.
TEST(Form1Window, AcceleratorsReachTheirControls) {
  TForm1Window w(TConverterServices{});
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const std::pair<Qt::Key, QWidget*> keys[] = {
      {Qt::Key_S, w.cmbPageSize}, {Qt::Key_W, w.txtWidth}, {Qt::Key_H, w.txtHeight}, {Qt::Key_L, w.txtLeft},
      {Qt::Key_T, w.txtTop},      {Qt::Key_R, w.txtRight}, {Qt::Key_B, w.txtBottom}};
  for (const auto& [key, target] : keys) {
    // Alt plus the marked letter makes the label hand focus to its buddy, which becomes
    // QApplication's focus widget.
    QTest::keyClick(&w, key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), target) << QKeySequence(key).toString().toStdString();
  }
  // A button's accelerator clicks it after a short animation.
  QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
  // qWaitFor keeps the event loop running until the check passes or 2000 ms elapse, since the
  // radio button is not checked at the moment the key is sent.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.rbLandscape->isChecked(); }, 2000));
  QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.rbPortrait->isChecked(); }, 2000));
}

// Only reads the dialogs' configuration, so no show or exec is needed.
TEST(Form1Window, FileDialogsHaveTheirFiltersAndDefaults) {
  TForm1Window w(TConverterServices{});
  EXPECT_EQ(w.OpenDialog1->nameFilters(),
            QStringList({"Rich Text Format Files (*.rtf)", "Quillet Format Files (*.qkf)"}));
  EXPECT_EQ(w.OpenDialog1->defaultSuffix(), "rtf");
  EXPECT_EQ(w.OpenDialog1->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(w.OpenDialog1->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(w.SaveDialog1->nameFilters(), QStringList({"PDF Files (*.pdf)"}));
  EXPECT_EQ(w.SaveDialog1->defaultSuffix(), "pdf");
  EXPECT_EQ(w.SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(w.SaveDialog1->testOption(QFileDialog::DontConfirmOverwrite)) << "asks before overwriting";
}

// Exercises the two-way link between the page size combo and the width and height edits.
TEST(Form1Window, ChoosingAndTypingKeepThePageSizeInStep) {
  TForm1Window w(TConverterServices{});
  w.show();

  // Width 297 with the height still at 297 matches no listed size, so the combo falls to index 5,
  // "User defined".
  Retype(w.txtWidth, "297");
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 5);
  Retype(w.txtHeight, "210");
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 5) << "a turned A4 is user defined";

  // Choosing "A4" again restores its size.
  w.cmbPageSize->setFocus();
  // Home selects the first item through the keyboard, the same path as a user choice, and that
  // choice rewrites both edits.
  QTest::keyClick(w.cmbPageSize, Qt::Key_Home);
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 0);
  EXPECT_EQ(Text(w.txtWidth), "210");
  EXPECT_EQ(Text(w.txtHeight), "297");

  QTest::keyClick(w.cmbPageSize, Qt::Key_Down);  // A5
  EXPECT_EQ(Text(w.txtWidth), "148");
  EXPECT_EQ(Text(w.txtHeight), "210");
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 1);

  // Typing a known size selects it, one key at a time.
  Retype(w.txtWidth, "216");
  // After the width is retyped, the pair is 216 x 210 and matches nothing. Once the height reaches
  // 356, the pair selects Legal, index 4.
  Retype(w.txtHeight, "356");
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 4);

  w.cmbPageSize->setFocus();
  QTest::keyClick(w.cmbPageSize, Qt::Key_End);  // User defined keeps the edits
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 5);
  EXPECT_EQ(Text(w.txtWidth), "216");
  EXPECT_EQ(Text(w.txtHeight), "356");
}

// The window fills its fields from LoadedParams after a successful load.
TEST(Form1Window, OpenFillsTheFieldsAndSaveWritesThroughTheWorkflow) {
  FakeWorld world;
  world.LoadedParams.Units = qkuMillimeters;
  world.LoadedParams.PageWidth = 297;
  // 297 x 420 mm is the A3 size, which the window shows as index 2.
  world.LoadedParams.PageHeight = 420;
  world.LoadedParams.LeftMargin = world.LoadedParams.RightMargin = 15;
  world.LoadedParams.TopMargin = world.LoadedParams.BottomMargin = 12;
  world.LoadedParams.Orientation = poLandscape;
  TestWindow w(world.Services());
  w.show();

  w.OpenFile = "a3.rtf";
  // With the default RTF filter, this click loads the file through LoadRTF.
  QTest::mouseClick(w.btnOpenFile, Qt::LeftButton);
  EXPECT_TRUE(world.Logged("LoadRTF(a3.rtf)"));
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 2);
  EXPECT_EQ(Text(w.txtWidth), "297");
  EXPECT_EQ(Text(w.txtLeft), "15");
  EXPECT_EQ(Text(w.txtTop), "12");
  EXPECT_TRUE(w.rbLandscape->isChecked());
  ASSERT_TRUE(w.btnSavePDF->isEnabled());
  EXPECT_TRUE(w.Shown.empty());

  // Switches back to portrait, so the save below shows that the dialog's choice, not the loaded
  // landscape, is what gets passed on.
  QTest::mouseClick(w.rbPortrait, Qt::LeftButton, {}, QPoint(6, w.rbPortrait->height() / 2));
  w.SaveFile = "out.pdf";
  QTest::mouseClick(w.btnSavePDF, Qt::LeftButton);
  EXPECT_EQ(world.Pdf.SavedFiles, std::vector<std::string>{"out.pdf"});
  // The fake logs the settings the save handed over. These two lines check that the A3 selection
  // and the portrait click reached it.
  EXPECT_TRUE(world.Logged("DefaultPaperSize=2"));
  EXPECT_TRUE(world.Logged("DefaultPageLandscape=0"));
  EXPECT_TRUE(w.Shown.empty());

  // A margin that eats the page is refused with a message box.
  Retype(w.txtLeft, "300");
  // A 300 mm left margin is larger than either side of the 297 x 420 page, so the save ends in
  // exactly one error box.
  QTest::mouseClick(w.btnSavePDF, Qt::LeftButton);
  ASSERT_EQ(w.Shown.size(), 1u);
  EXPECT_EQ(w.Shown[0].Text, kNoTextAreaMessage);
  EXPECT_EQ(w.Shown[0].Caption, "Error");
}

// ThrowOnPage makes the fake raise while drawing page 1. The handler must catch the error, show it
// once and leave the window usable.
TEST(Form1Window, AnErrorInAHandlerIsShownAndTheWindowGoesOn) {
  FakeWorld world;
  world.ThrowOnPage = 1;
  TestWindow w(world.Services());
  w.OpenFile = "doc.rtf";
  QTest::mouseClick(w.btnOpenFile, Qt::LeftButton);
  w.SaveFile = "out.pdf";
  QTest::mouseClick(w.btnSavePDF, Qt::LeftButton);
  ASSERT_EQ(w.Shown.size(), 1u);
  EXPECT_EQ(w.Shown[0].Kind, TMessageKind::Error);
  EXPECT_EQ(w.Shown[0].Text, "drawing failed on page 1");
  // The PDF object is destroyed and nothing reaches SavedFiles, so a failed draw saves no file.
  EXPECT_TRUE(world.Pdf.Destroyed);
  EXPECT_TRUE(world.Pdf.SavedFiles.empty());
}

// Keeps the real ShowMessage, so the box is modal and the click would not return without the timer
// below.
TEST(Form1Window, ErrorsAppearInAMessageBoxWithTheErrorIcon) {
  FakeWorld world;
  world.LoadSucceeds = false;
  // The real message box of the dialog: read it while it is open, then close it.
  struct OpenDialogOnly : TForm1Window {
    using TForm1Window::TForm1Window;
    bool ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) override {
      fileName = "broken.rtf";
      filterIndex = kOpenFilterRTF;
      return true;
    }
  } w(world.Services());
  w.show();

  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // A zero-delay timer fires once the modal box's own event loop is running. It reads the box and
  // accepts it, which lets mouseClick return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // An ASSERT inside the lambda only returns from the lambda. If no box is open, the strings
    // keep their initial values and the checks below fail.
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  QTest::mouseClick(w.btnOpenFile, Qt::LeftButton);
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, "Error while loading file");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// `qkpdf-gui FILE` opens FILE; a file dropped on the window is opened too (QKF by its
// extension, anything else as RTF); a drop without a local file is not taken.
TEST(Form1Window, OpensItsArgumentAndADroppedFile) {
  FakeWorld world;
  TestWindow w(world.Services());
  // Only the program name is given, so there is nothing to open and no load is logged.
  w.OpenFromArguments({"qkpdf-gui"});
  EXPECT_FALSE(world.Logged("LoadRTF(doc.rtf)"));
  w.OpenFromArguments({"qkpdf-gui", "doc.rtf"});
  EXPECT_TRUE(world.Logged("LoadRTF(doc.rtf)")) << world.LogText();
  EXPECT_TRUE(w.btnSavePDF->isEnabled());
  EXPECT_TRUE(w.Shown.empty());

  // Sends the drop only when the enter event was accepted, the same order a real drag-and-drop
  // follows.
  const auto drag = [&](const QList<QUrl>& urls, bool& entered) {
    QMimeData data;
    data.setUrls(urls);
    // Both events point at the QMimeData on the lambda's stack. sendEvent delivers them
    // synchronously, so the data outlives them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    entered = enter.isAccepted();
    if (!entered) return;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
  };
  bool entered = false;
  // The .qkf extension selects the QKF loader.
  drag({QUrl::fromLocalFile("/tmp/dropped.qkf")}, entered);
  EXPECT_TRUE(entered);
  EXPECT_TRUE(world.Logged("LoadQKF(/tmp/dropped.qkf)")) << world.LogText();
  // The web URL is passed over and the first local file in the list is opened.
  drag({QUrl("https://example.org/a.rtf"), QUrl::fromLocalFile("/tmp/second.rtf")}, entered);
  EXPECT_TRUE(world.Logged("LoadRTF(/tmp/second.rtf)")) << "the first local file";
  drag({QUrl("https://example.org/a.rtf")}, entered);
  // With no local file, the enter event is refused, so no drop is sent.
  EXPECT_FALSE(entered);
}

// With the real suite, a damaged file's box says "Error while loading file" with the
// reason, its byte offset included, under it.
TEST(Form1Window, TheErrorBoxShowsTheReasonUnderTheMessage) {
  // Writes an RTF that ends on a backslash. The trailing backslash is the 22nd byte, offset 21
  // counting from 0, which is the offset the expected reason names.
  const std::string broken = ::testing::TempDir() + "qkpdf-dialog-broken.rtf";
  FILE* f = std::fopen(broken.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("{\\rtf1\\ansi {\\b bold}\\", f);
  std::fclose(f);
  // Uses the real services, so the actual RTF reader produces the reason text.
  TForm1Window w(DefaultConverterServices());
  w.show();
  QString text, reason;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    reason = box->informativeText();
    box->accept();
  });
  // OpenDocument loads a path directly, without going through the open dialog.
  w.OpenDocument(QString::fromStdString(broken));
  EXPECT_EQ(text, "Error while loading file");
  // The reason starts with the file's path, followed by the reader's message.
  EXPECT_EQ(reason.toStdString(), broken + ": cannot read the RTF: the file ends inside a control word at byte 21");
}

// Empty services: opening reports that conversion is not available, and Save stays disabled.
TEST(Form1Window, WithoutTheSuiteOpeningSaysConversionIsNotAvailable) {
  TestWindow w(TConverterServices{});
  w.OpenFile = "doc.rtf";
  QTest::mouseClick(w.btnOpenFile, Qt::LeftButton);
  ASSERT_EQ(w.Shown.size(), 1u);
  EXPECT_EQ(w.Shown[0].Text, kConversionNotAvailable);
  EXPECT_FALSE(w.btnSavePDF->isEnabled());
}

}  // namespace
}  // namespace qkapp

namespace qkapp {
namespace {

// The dialog with the real suite and PDF engine converts the sample document: open,
// switch to Letter landscape, save, and the PDF has that page size and the text.
TEST(Form1Window, ConvertsADocumentWithTheSuiteAndThePdfEngine) {
  // Needs the sample under QK_SOURCE_DIR, plus pdfinfo and pdftotext reachable by the shell that
  // popen starts.
  TestWindow w(DefaultConverterServices());
  w.show();
  w.OpenFile = std::string(QK_SOURCE_DIR) + "/samples/sample.rtf";
  QTest::mouseClick(w.btnOpenFile, Qt::LeftButton);
  // gtest evaluates the streamed message only when the assertion fails, so Shown[0] is read only
  // when it exists.
  ASSERT_TRUE(w.Shown.empty()) << w.Shown[0].Text;
  EXPECT_EQ(w.cmbPageSize->currentIndex(), 0) << "the sample is A4";
  ASSERT_TRUE(w.btnSavePDF->isEnabled());

  // setCurrentIndex alone does not emit activated, which Qt fires only for user choices. Emitting
  // it by hand runs the handler a user selection would run.
  w.cmbPageSize->setCurrentIndex(3);  // Letter, as a choice in the list makes it
  emit w.cmbPageSize->activated(3);
  QTest::mouseClick(w.rbLandscape, Qt::LeftButton, {}, QPoint(6, w.rbLandscape->height() / 2));
  const std::string pdf = ::testing::TempDir() + "qkpdf-dialog-sample.pdf";
  // Removes a leftover PDF, so the checks below can only read this run's output.
  std::remove(pdf.c_str());
  w.SaveFile = pdf;
  QTest::mouseClick(w.btnSavePDF, Qt::LeftButton);
  ASSERT_TRUE(w.Shown.empty()) << w.Shown[0].Text;

  // pdfinfo prints the page size and pdftotext writes the text to stdout. 2>&1 folds any errors
  // into out for the failure message, and && skips pdftotext when pdfinfo fails.
  FILE* pipe = popen(("pdfinfo '" + pdf + "' 2>&1 && pdftotext '" + pdf + "' - 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // pclose returns the shell's status, which is zero only when both commands succeeded.
  EXPECT_EQ(pclose(pipe), 0) << out;
  // Letter is 8.5 x 11 in, which is 612 x 792 pt at 72 pt per inch. Landscape swaps the two sides.
  EXPECT_NE(out.find("792 x 612 pts"), std::string::npos) << out;  // Letter, landscape
  EXPECT_NE(out.find("A sample document"), std::string::npos) << out;
}

}  // namespace
}  // namespace qkapp
