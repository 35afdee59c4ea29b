// Removal of the styles a document does not use, with every reference renumbered.
#pragma once

class TCustomQKData;

// For each kind asked for, removes the styles that neither the document (with its
// sub-documents) nor a used style refers to. Standard styles and DefUnicodeStyle are
// kept. A kept style's references, the items' ParaNo, text StyleNo, associated text
// style and list number, and DefUnicodeStyle are renumbered. References out of range
// are reset to -1 (DefUnicodeStyle too); chains of references stop at cycles.
void DeleteUnusedStyles(TCustomQKData& doc, bool textStyles, bool paraStyles, bool listStyles);
