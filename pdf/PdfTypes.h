// Small enumerations shared by the units of the PDF engine.
#pragma once

enum TPdfFileFormat { pdf13, pdf14, pdf15, pdf16 };

enum TPdfCompressionMethod { cmNone, cmFlateDecode };

enum TPDFPaperSize { psA4, psA5, psA3, psLetter, psLegal, psUserDefined };

enum TPdfEncryptionLevel { elNone, elRC4_40, elRC4_128 };
