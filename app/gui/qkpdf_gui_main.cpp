// qkpdf-gui: the converter's desktop dialog.
#include <QApplication>

#include "app/ConverterServices.h"
#include "app/gui/Form1Window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qkpdf"));
  qkapp::TForm1Window window(qkapp::DefaultConverterServices());
  window.show();
  // `qkpdf-gui FILE` opens FILE as the Open button would.
  window.OpenFromArguments(QApplication::arguments());
  return QApplication::exec();
}
