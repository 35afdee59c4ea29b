/*
 * Reads and writes the info dictionary's creation and modification dates, converting between epoch
 * seconds and PDF date text with ParsePdfDate and PdfDateString.
 */
#include "pdf/PdfInfo.h"

#include "pdf/PdfWrite.h"

int64_t TPdfInfo::CreationDate() const { return ParsePdfDate(Data().PdfTextValueByName("CreationDate")); }

void TPdfInfo::SetCreationDate(int64_t t) { Data().AddItemText("CreationDate", PdfDateString(t)); }

int64_t TPdfInfo::ModDate() const { return ParsePdfDate(Data().PdfTextValueByName("ModDate")); }

void TPdfInfo::SetModDate(int64_t t) { Data().AddItemText("ModDate", PdfDateString(t)); }
