// The end of an RTF load that reads a whole document (not an insertion): the page
// setup, the document information and the sections' pages become the document's
// parameters when the options ask for them, and the note numbering the file asks for
// becomes the sheet's.
#pragma once

struct TQKRTFBuildState;
class TQKRTFSectionPages;

void QKRTFStoreDocumentEnd(TQKRTFBuildState& state, const TQKRTFSectionPages& sections);
