// Converts an RTF document given in memory and prints the PDF's first bytes and the
// page count, or the error; C++17, only the installed header.
#include <qkpdf/qkpdf.h>

#include <iostream>

int main() {
  qkpdf::TConvertOptions options;
  options.Paper = "A5";
  const qkpdf::TConvertResult ok = qkpdf::Convert("{\\rtf1\\ansi Installed.\\par}", options);
  const qkpdf::TConvertResult bad = qkpdf::Convert("not RTF");
  if (!ok || bad) return 1;
  std::cout << ok.Pdf.substr(0, 8) << " pages=" << ok.Pages << " version=" << qkpdf::Version() << "\n"
            << bad.Error << "\n";
  return 0;
}
