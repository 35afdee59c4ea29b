/*
 * Builds a fixed-size Qt dialog with the converter's controls and hands every user action to a
 * `TForm1` it owns. `TForm1` reads and changes the controls back through the `IForm1View` methods:
 * edit texts, page size index, orientation, the Save button, the two file dialogs and message
 * boxes. Each call into `TForm1` goes through `Guarded`, so a `std::exception` ends up in an error
 * box instead of leaving the Qt event loop. All controls exist before `FForm` is made, and
 * `FormCreate` runs last, after the signals are connected. A file named on the command line or
 * dropped on the window reaches `TForm1` through `OpenDocument`.
 */
#include "app/gui/Form1Window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <exception>

namespace qkapp {

namespace {

// Every caption in this file passes through here, so all of them are read as UTF-8.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The parent owns the button through Qt's parent-child tree; the coordinates are pixels relative
// to the parent.
QPushButton* MakeButton(QWidget* parent, const char* caption, int x, int y, int w, int h) {
  auto* button = new QPushButton(Q(caption), parent);
  button->setGeometry(x, y, w, h);
  return button;
}

// Every edit starts with `kInitialEditText` and the same 80x21 size, so callers give only its
// position.
QLineEdit* MakeEdit(QWidget* parent, int x, int y) {
  auto* edit = new QLineEdit(Q(kInitialEditText), parent);
  edit->setGeometry(x, y, 80, 21);
  return edit;
}

// A label whose accelerator focuses `buddy`.
QLabel* MakeLabel(QWidget* parent, const char* caption, int x, int y, QWidget* buddy) {
  // `adjustSize` fits the label to its caption, so callers give only the top-left corner; the `&`
  // in a caption marks the accelerator key.
  auto* label = new QLabel(Q(caption), parent);
  label->setBuddy(buddy);
  label->adjustSize();
  label->move(x, y);
  return label;
}

}  // namespace

// The flags give a title bar with system menu and close button but no minimise or maximise; with
// `setFixedSize` below, the window cannot be resized.
TForm1Window::TForm1Window(TConverterServices services, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(Q(kForm1Caption));
  setFont(QFont(Q("Tahoma"), 8));
  setFixedSize(kForm1ClientWidth, kForm1ClientHeight);

  btnOpenFile = MakeButton(this, "Open...", 16, 8, 75, 25);
  btnSavePDF = MakeButton(this, "Save PDF...", 97, 8, 75, 25);
  // Only `SetSaveEnabled` changes this later.
  btnSavePDF->setEnabled(false);

  gbPageSize = new QGroupBox(Q("Page size, mm"), this);
  gbPageSize->setGeometry(16, 39, 162, 129);
  cmbPageSize = new QComboBox(gbPageSize);
  cmbPageSize->setEditable(false);
  // Items are added in the order of `kPageSizeItems`, so an index from `GetPageSizeIndex` is a
  // position in that array.
  for (const char* item : kPageSizeItems) cmbPageSize->addItem(Q(item));
  cmbPageSize->setCurrentIndex(kInitialPageSizeIndex);
  cmbPageSize->setGeometry(13, 43, 134, 21);
  txtWidth = MakeEdit(gbPageSize, 61, 71);
  txtHeight = MakeEdit(gbPageSize, 61, 94);
  // Each label is made after its buddy, since `setBuddy` needs the widget to exist.
  Label1 = MakeLabel(gbPageSize, "Page &size:", 13, 22, cmbPageSize);
  Label8 = MakeLabel(gbPageSize, "&Width:", 13, 75, txtWidth);
  Label9 = MakeLabel(gbPageSize, "&Height:", 13, 98, txtHeight);

  gbMargins = new QGroupBox(Q("Margins, mm"), this);
  gbMargins->setGeometry(184, 39, 174, 129);
  txtLeft = MakeEdit(gbMargins, 71, 20);
  txtTop = MakeEdit(gbMargins, 71, 43);
  txtRight = MakeEdit(gbMargins, 71, 67);
  txtBottom = MakeEdit(gbMargins, 71, 91);
  Label2 = MakeLabel(gbMargins, "&Left:", 23, 24, txtLeft);
  Label3 = MakeLabel(gbMargins, "&Top:", 23, 47, txtTop);
  Label4 = MakeLabel(gbMargins, "&Right:", 23, 71, txtRight);
  Label5 = MakeLabel(gbMargins, "&Bottom:", 23, 95, txtBottom);

  // Two items in two columns, as a radio group lays them out.
  rgPageOrientation = new QGroupBox(Q("Page orientation"), this);
  rgPageOrientation->setGeometry(16, 174, 342, 60);
  rbPortrait = new QRadioButton(Q("&Portrait"), rgPageOrientation);
  rbPortrait->setGeometry(8, 24, 155, 17);
  rbLandscape = new QRadioButton(Q("L&andscape"), rgPageOrientation);
  rbLandscape->setGeometry(8 + 163, 24, 155, 17);
  // The group is parented to the box, which owns it; its ids are the same constants
  // `GetOrientationIndex` returns.
  auto* orientationGroup = new QButtonGroup(rgPageOrientation);
  orientationGroup->addButton(rbPortrait, kOrientationPortrait);
  orientationGroup->addButton(rbLandscape, kOrientationLandscape);
  // Starting checked means `GetOrientationIndex` returns portrait, not -1, before the user picks.
  rbPortrait->setChecked(true);

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);  // path and file must exist
  // The order matters: `ExecuteOpenDialog` reports the chosen filter by 1-based position, so RTF
  // is 1 and QKF is 2.
  OpenDialog1->setNameFilters({Q("Rich Text Format Files (*.rtf)"), Q("Quillet Format Files (*.qkf)")});
  OpenDialog1->setDefaultSuffix(Q("rtf"));
  OpenDialog1->setSizeGripEnabled(true);

  SaveDialog1 = new QFileDialog(this);
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setNameFilters({Q("PDF Files (*.pdf)")});
  SaveDialog1->setDefaultSuffix(Q("pdf"));
  SaveDialog1->setSizeGripEnabled(true);

  // Centres the window on the primary screen's usable area, and is skipped when there is no
  // screen. Example: 1920x1040 at (0,0) has centre (959,519); the 374x257 rect has centre
  // (186,128); the window moves to (773,391).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  // Made before any signal is connected, because every lambda below dereferences `FForm`.
  FForm = std::make_unique<TForm1>(*this, std::move(services));

  // Guarded, so an exception thrown by `TForm1` shows a message box.
  connect(btnOpenFile, &QPushButton::clicked, this, [this] { Guarded([this] { FForm->btnOpenFileClick(); }); });
  connect(btnSavePDF, &QPushButton::clicked, this, [this] { Guarded([this] { FForm->btnSavePDFClick(); }); });
  // Only the user's choices and typing reach the window; its own changes do not.
  connect(cmbPageSize, &QComboBox::activated, this, [this](int) { Guarded([this] { FForm->cmbPageSizeClick(); }); });
  // Width and height share one handler; `textEdited` fires only on typing, so `SetEditText` does
  // not call back into `txtPageSizeChange`.
  for (QLineEdit* edit : {txtWidth, txtHeight})
    connect(edit, &QLineEdit::textEdited, this,
            [this](const QString&) { Guarded([this] { FForm->txtPageSizeChange(); }); });

  // `dragEnterEvent` decides which drags are offered.
  setAcceptDrops(true);
  // Guarded too, so a failure while setting up shows a message and construction still completes.
  Guarded([this] { FForm->FormCreate(); });
}

// `encodeName` gives the file name in the local file-system encoding, and the filter index is
// derived from the name, as the open dialog would report it.
void TForm1Window::OpenDocument(const QString& fileName) {
  const std::string name = QFile::encodeName(fileName).toStdString();
  Guarded([this, &name] { FForm->OpenFile(name, TForm1::FilterIndexForFile(name)); });
}

// Skips the program name and every `--`, and opens only the first other argument. Example:
// {"qkpdf-gui", "--", "a.rtf", "b.rtf"} opens a.rtf alone.
void TForm1Window::OpenFromArguments(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--")) continue;
    OpenDocument(arguments[i]);
    return;
  }
}

namespace {
// The first local file of a drag, or an empty string.
QString DroppedFile(const QMimeData* data) {
  // Null data, a drag without URLs, or one with only non-local URLs yields an empty string, and
  // such a drag is refused.
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}
}  // namespace

void TForm1Window::dragEnterEvent(QDragEnterEvent* event) {
  // Leaving the event unaccepted refuses the drag, so `dropEvent` is not called for it.
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1Window::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  OpenDocument(file);
}

TForm1Window::~TForm1Window() = default;

// Only `std::exception` is caught; the caption is the application name set in `main`.
template <typename F>
void TForm1Window::Guarded(F handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowMessage(TMessageKind::Error, e.what(), QCoreApplication::applicationName().toStdString());
  }
}

// If the value matches no case, the fallback after the switch returns `txtWidth`, so callers never
// get a null pointer.
QLineEdit* TForm1Window::Edit(TForm1Edit edit) const {
  switch (edit) {
    case qkapp::txtWidth:
      return txtWidth;
    case qkapp::txtHeight:
      return txtHeight;
    case qkapp::txtLeft:
      return txtLeft;
    case qkapp::txtTop:
      return txtTop;
    case qkapp::txtRight:
      return txtRight;
    case qkapp::txtBottom:
      return txtBottom;
  }
  return txtWidth;
}

std::string TForm1Window::GetEditText(TForm1Edit edit) const { return Edit(edit)->text().toStdString(); }

void TForm1Window::SetEditText(TForm1Edit edit, const std::string& text) {
  Edit(edit)->setText(QString::fromStdString(text));
}

// Returns -1 while no item is selected.
int32_t TForm1Window::GetPageSizeIndex() const { return cmbPageSize->currentIndex(); }

// A change made here emits no `activated`, so `cmbPageSizeClick` does not run.
void TForm1Window::SetPageSizeIndex(int32_t index) { cmbPageSize->setCurrentIndex(index); }

// Returns -1 only when neither button is checked.
int32_t TForm1Window::GetOrientationIndex() const {
  if (rbPortrait->isChecked()) return kOrientationPortrait;
  if (rbLandscape->isChecked()) return kOrientationLandscape;
  return -1;
}

// Any other value, -1 included, selects portrait.
void TForm1Window::SetOrientationIndex(int32_t index) {
  if (index == kOrientationLandscape)
    rbLandscape->setChecked(true);
  else
    rbPortrait->setChecked(true);
}

void TForm1Window::SetSaveEnabled(bool enabled) { btnSavePDF->setEnabled(enabled); }

bool TForm1Window::GetSaveEnabled() const { return btnSavePDF->isEnabled(); }

// Returns false on cancel or an empty selection, leaving both outputs unchanged. `filterIndex` is
// 1-based: choosing the QKF filter gives 2, and a filter missing from the list gives 0, because
// `indexOf` returns -1.
bool TForm1Window::ExecuteOpenDialog(std::string& fileName, int32_t& filterIndex) {
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return false;
  fileName = QFile::encodeName(OpenDialog1->selectedFiles().first()).toStdString();
  filterIndex = static_cast<int32_t>(OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter())) + 1;
  return true;
}

bool TForm1Window::ExecuteSaveDialog(std::string& fileName) {
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return false;
  fileName = QFile::encodeName(SaveDialog1->selectedFiles().first()).toStdString();
  return true;
}

void TForm1Window::ShowMessage(TMessageKind kind, const std::string& text, const std::string& caption) {
  // The message itself, and the reason (the text after its first line) under it.
  const QString all = QString::fromStdString(text);
  // The text is split at its first newline: "Cannot open\nNo such file" shows "Cannot open" with
  // "No such file" beneath it. Text without a newline has no informative part, and any kind but
  // Error gets the warning icon.
  const qsizetype newline = all.indexOf(QLatin1Char('\n'));
  QMessageBox box(kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Warning,
                  QString::fromStdString(caption), newline < 0 ? all : all.left(newline), QMessageBox::Ok, this);
  if (newline >= 0) box.setInformativeText(all.mid(newline + 1));
  // Modal: returns once the user presses OK.
  box.exec();
}

}  // namespace qkapp
