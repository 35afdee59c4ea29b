// qkpdf-gui: the converter's desktop dialog.
#include <QApplication>

#include "app/ConverterServices.h"
#include "app/gui/Form1Window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qkpdf"));
  qkapp::TForm1Window window(qkapp::DefaultConverterServices());
  window.show();
  return QApplication::exec();
}
