// Sequence fields, notes and page fields in documents: counting, renumbering after
// changes, note documents and the search for the previous sequence item.
#include <gtest/gtest.h>

#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKFieldItems.h"
#include "suite/model/QKItemRegistry.h"
#include "suite/model/QKNote.h"
#include "suite/model/QKNoteReference.h"
#include "suite/model/QKSeqItemList.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKTextBox.h"

namespace {

// A stand-in for a table: an item whose sub-documents are cells.
class TCellsItem : public TQKNonTextItemInfo {
 public:
  // Each cell is a document owned by this item and created with holder as its parent.
  std::vector<std::unique_ptr<TCustomQKData>> Cells;
  TCellsItem(TQKStyle& style, TCustomQKData& holder, int cells) {
    StyleNo = -61;
    for (int i = 0; i < cells; ++i) Cells.push_back(std::make_unique<TCustomQKData>(style, &holder));
  }
  const char* ClassName() const override { return "TCellsItem"; }
  const char* KindName() const override { return "cells"; }
  // Reporting the sub-documents as cells makes their footnotes count in the root document's
  // sequence.
  bool SubDataAreCells() const override { return true; }
  int SubDataCount() const override { return static_cast<int>(Cells.size()); }
  TCustomQKData* GetSubData(int i) const override { return Cells[static_cast<size_t>(i)].get(); }
};

class SeqDoc : public ::testing::Test {
 protected:
  TQKStyle style;
  TCustomQKData doc{style};

  // Appends a sequence field and returns a reference kept before the document takes ownership.
  TQKSeqItemInfo& AddSeq(TCustomQKData& d, const char16_t* name, bool reset = false, int32_t start = 1,
                         TQKSeqType type = qkseqDecimal) {
    auto item = std::make_unique<TQKSeqItemInfo>(&d, reset, start, 0, type, name);
    auto& ref = *item;
    d.AddItemR("", std::move(item));
    return ref;
  }
  template <class Note>
  Note& AddNote(TCustomQKData& d) {
    auto note = std::make_unique<Note>(&d, false, 1, 0);
    auto& ref = *note;
    d.AddItemR("", std::move(note));
    return ref;
  }
  // Texts of all label items in order; sequence fields and notes are included.
  std::vector<std::u16string> Texts(TCustomQKData& d) {
    std::vector<std::u16string> out;
    for (int i = 0; i < d.GetItemCount(); ++i)
      if (auto* l = dynamic_cast<TQKLabelItemInfo*>(&d.GetItem(i))) out.push_back(l->Text());
    return out;
  }
  using V = std::vector<std::u16string>;
};

TEST_F(SeqDoc, NamesCountWithoutRegardToCaseAndOnTheirOwn) {
  // "Figure" counts regardless of case and apart from "Table"; the Roman item is the fourth
  // Figure, IV.
  AddSeq(doc, u"Figure");
  AddSeq(doc, u"figure");
  AddSeq(doc, u"FIGURE");
  AddSeq(doc, u"Table");
  AddSeq(doc, u"Figure", false, 1, qkseqUpperRoman);
  AddSeq(doc, u"Table");
  EXPECT_EQ(Texts(doc), (V{u"1", u"2", u"3", u"1", u"IV", u"2"}));
}

TEST_F(SeqDoc, ResetInsertedBeforeRenumbersTheFollowingOnes) {
  AddSeq(doc, u"Table");
  AddSeq(doc, u"Figure");
  AddSeq(doc, u"Table");
  // The reset at 10 goes before the second "Table", which becomes 11; the "Figure" keeps 1.
  doc.InsertItemR(2, "", std::make_unique<TQKSeqItemInfo>(&doc, true, 10, 0, qkseqDecimal, u"Table"));
  EXPECT_EQ(Texts(doc), (V{u"1", u"1", u"10", u"11"}));
}

TEST_F(SeqDoc, DeletionRenumbersTheDeletedItemsSequence) {
  // After deleting the first "Table", the item now at its index in the list is a
  // "Figure"; the remaining "Table" must still be renumbered.
  AddSeq(doc, u"Table");
  AddSeq(doc, u"Figure");
  AddSeq(doc, u"Table");
  doc.DeleteItems(0, 1);
  EXPECT_EQ(Texts(doc), (V{u"1", u"1"}));
  // Deleting the last two items also removes the sequence list.
  doc.DeleteItems(0, 2);
  EXPECT_EQ(QKGetSeqList(doc, false), nullptr);  // the list goes with its last item
}

TEST_F(SeqDoc, LargestStartFromDoesNotOverflow) {
  // Continuing after a start of INT32_MAX stays at INT32_MAX.
  AddSeq(doc, u"n", true, INT32_MAX);
  AddSeq(doc, u"n");
  auto* list = QKGetSeqList(doc, false);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Item(1).Counter, INT32_MAX);
}

TEST_F(SeqDoc, FormatStringsAndRefusedText) {
  // A format such as "(%s)" applies after CalcDisplayString. Setting the text directly is refused.
  auto& s = AddSeq(doc, u"x", true, 3);
  s.FormatString = u"(%s)";
  s.CalcDisplayString();
  EXPECT_EQ(s.Text(), u"(3)");
  s.FormatString = u"*";
  s.CalcDisplayString();
  EXPECT_EQ(s.Text(), u"*");
  s.FormatString = u"%d";
  s.CalcDisplayString();
  EXPECT_EQ(s.Text(), u"%d");
  EXPECT_FALSE(s.SetExtraStrPropertyEx(TQKLabelItemInfo::kExtraText, u"no"));
}

TEST_F(SeqDoc, NotesNumberBySheetInTheirOwnSequences) {
  // Footnotes count 1, 2, 3 and endnotes A, B through EndnoteNumbering. The sidenote and the text
  // box each show "a" as the first of their sequences. The field named "@FOOTNOTE@" joins the
  // footnotes and shows 3.
  style.EndnoteNumbering = qkseqUpperAlpha;
  AddNote<TQKFootnoteItemInfo>(doc);
  AddNote<TQKEndnoteItemInfo>(doc);
  AddNote<TQKFootnoteItemInfo>(doc);
  AddNote<TQKSidenoteItemInfo>(doc);
  AddNote<TQKEndnoteItemInfo>(doc);
  AddNote<TQKTextBoxItemInfo>(doc);
  AddSeq(doc, u"@FOOTNOTE@");  // a field may share a note's sequence name
  EXPECT_EQ(Texts(doc), (V{u"1", u"A", u"2", u"a", u"B", u"a", u"3"}));
  // A null start finds the first note; each result starts the next search, until null.
  auto* first = QKFindNextFootnote(doc, nullptr, false);
  ASSERT_NE(first, nullptr);
  auto* second = QKFindNextFootnote(doc, first, false);
  EXPECT_EQ(second, &doc.GetItem(2));
  EXPECT_EQ(QKFindNextFootnote(doc, second, false), nullptr);
  EXPECT_EQ(QKFindNextEndnote(doc, nullptr, false), &doc.GetItem(1));
}

TEST_F(SeqDoc, NoteDocumentsCountOnTheirOwnAndAreNotSearched) {
  auto& a = AddNote<TQKFootnoteItemInfo>(doc);
  auto& b = AddNote<TQKFootnoteItemInfo>(doc);
  ASSERT_NE(b.Document(), nullptr);
  // A note and a "Figure" in b's document each count 1, apart from the main document, where c is
  // still 3.
  AddNote<TQKFootnoteItemInfo>(*b.Document());
  AddSeq(*b.Document(), u"Figure");
  auto& c = AddNote<TQKFootnoteItemInfo>(doc);
  EXPECT_EQ(a.Text(), u"1");
  EXPECT_EQ(b.Text(), u"2");
  EXPECT_EQ(c.Text(), u"3");
  EXPECT_EQ(Texts(*b.Document()), (V{u"1", u"1"}));
  EXPECT_EQ(&b.Document()->GetRootData(), &doc);
  EXPECT_FALSE(b.Document()->SupportsPageBreaks());
  // A note reference inside the note repeats the note's number.
  b.Document()->AddItemR("", std::make_unique<TQKNoteReferenceItemInfo>(b.Document(), 0));
  auto& ref = static_cast<TQKNoteReferenceItemInfo&>(b.Document()->GetItem(2));
  EXPECT_EQ(ref.Text(), u"2");
  // After note a is deleted, the reference shows 1 only once UpdateFromNote runs.
  doc.DeleteItems(0, 1);
  ref.UpdateFromNote();
  EXPECT_EQ(ref.Text(), u"1");
}

TEST_F(SeqDoc, FootnoteInTableCellCountsInRootSequence) {
  AddNote<TQKFootnoteItemInfo>(doc);
  auto table = std::make_unique<TCellsItem>(style, doc, 2);
  auto& cells = *table;
  doc.AddItemR("", std::move(table));
  auto& after = AddNote<TQKFootnoteItemInfo>(doc);
  // Footnotes in cells number in cell order, so cell 0 comes before cell 1 whatever the order of
  // adding, and both come before the note added after the table.
  auto& inSecond = AddNote<TQKFootnoteItemInfo>(*cells.Cells[1]);
  auto& inFirst = AddNote<TQKFootnoteItemInfo>(*cells.Cells[0]);
  EXPECT_EQ(inFirst.Text(), u"2");
  EXPECT_EQ(inSecond.Text(), u"3");
  EXPECT_EQ(after.Text(), u"4");
  // The cleared note leaves the list, now 3, but the other texts keep their numbers.
  cells.Cells[0]->Clear();  // clearing does not renumber
  EXPECT_EQ(after.Text(), u"4");
  EXPECT_EQ(QKGetSeqList(doc, false)->Count(), 3);
}

TEST_F(SeqDoc, SetExtraPropertiesAndClearing) {
  auto& s = AddSeq(doc, u"a");
  EXPECT_TRUE(s.SetExtraIntPropertyEx(TQKSeqItemInfo::kExtraNumberType, qkseqUpperRoman));
  // Number type 99 is refused. An empty sequence name is replaced by "tquillet". The alignment can
  // be read, but a value of 3 is refused.
  EXPECT_FALSE(s.SetExtraIntPropertyEx(TQKSeqItemInfo::kExtraNumberType, 99));
  EXPECT_TRUE(s.SetExtraStrPropertyEx(TQKSeqItemInfo::kExtraSeqName, u""));
  EXPECT_EQ(s.SeqName, u"tquillet");
  int32_t v = 0;
  EXPECT_TRUE(s.GetExtraIntPropertyEx(TQKLabelItemInfo::kExtraAlignment, v));
  EXPECT_FALSE(s.SetExtraIntPropertyEx(TQKLabelItemInfo::kExtraAlignment, 3));
  AddNote<TQKFootnoteItemInfo>(doc);
  // Clearing the document drops its sequence list.
  doc.Clear();
  EXPECT_EQ(QKGetSeqList(doc, false), nullptr);
}

TEST_F(SeqDoc, PropertiesSetThroughTheDocumentRenumber) {
  AddSeq(doc, u"Table");
  AddSeq(doc, u"Figure");
  AddSeq(doc, u"Table");
  // Start 7 with reset makes item 0 show 7. Renaming the "Figure" to "TABLE" joins the Table
  // sequence, and later items renumber.
  EXPECT_TRUE(QKSetSeqItemExtraIntProperty(doc, 0, TQKSeqItemInfo::kExtraStartFrom, 7));
  EXPECT_TRUE(QKSetSeqItemExtraIntProperty(doc, 0, TQKSeqItemInfo::kExtraReset, 1));
  EXPECT_EQ(Texts(doc), (V{u"7", u"1", u"8"}));
  EXPECT_TRUE(QKSetSeqItemExtraStrProperty(doc, 1, TQKSeqItemInfo::kExtraSeqName, u"TABLE"));
  EXPECT_EQ(Texts(doc), (V{u"7", u"8", u"9"}));
  EXPECT_TRUE(QKSetSeqItemExtraIntProperty(doc, 2, TQKSeqItemInfo::kExtraNumberType, qkseqUpperRoman));
  EXPECT_TRUE(QKSetSeqItemExtraStrProperty(doc, 1, TQKSeqItemInfo::kExtraFormatString, u"<%s>"));
  EXPECT_EQ(Texts(doc), (V{u"7", u"<8>", u"IX"}));
  doc.AddNL(u"text", 0, 0);
  // Item 3 is plain text, so the call fails.
  EXPECT_FALSE(QKSetSeqItemExtraIntProperty(doc, 3, TQKSeqItemInfo::kExtraStartFrom, 1));
}

TEST_F(SeqDoc, PageFieldsTextsAndPrintFieldList) {
  doc.AddItemR("", std::make_unique<TQKPageNumberItemInfo>(&doc, 0, qkpntDecimalDash));
  doc.AddItemR("", std::make_unique<TQKPageCountItemInfo>(&doc, 0, qkpntUpperRoman));
  auto& pn = static_cast<TQKPageNumberItemInfo&>(doc.GetItem(0));
  auto& pc = static_cast<TQKPageCountItemInfo&>(doc.GetItem(1));
  // In the document the fields show placeholders; the printing text takes the page count (12) and
  // the page number (7).
  EXPECT_EQ(pn.Text(), u"{p}");
  EXPECT_EQ(pc.Text(), u"{P}");
  EXPECT_EQ(pn.GetTextForPrinting(12, 7), u"- 7 -");
  EXPECT_EQ(pn.GetMeasuringText(), u"- 14 -");
  pn.NumberType = qkpntUpperRoman;
  EXPECT_EQ(pn.GetTextForPrinting(12, 7), u"VII");
  EXPECT_EQ(pn.GetMeasuringText(), u"XIV");
  // The page count measures as "00" until AlwaysUseText is set; after that, the last printed text
  // "12" is measured.
  EXPECT_EQ(pc.GetTextForPrinting(12, 7), u"12");
  EXPECT_EQ(pc.GetMeasuringText(), u"00");
  pc.AlwaysUseText = true;
  pc.GetTextForPrinting(12, 7);
  EXPECT_EQ(pc.GetMeasuringText(), u"12");
  // The print field list holds both fields and loses one when it is deleted.
  const auto* fields = QKGetPrintFieldList(doc);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->size(), 2u);
  doc.DeleteItems(0, 1);
  EXPECT_EQ(QKGetPrintFieldList(doc)->size(), 1u);
}

TEST_F(SeqDoc, FootnoteMeasuredAsFourWithPageReset) {
  style.FootnoteNumbering = qkseqLowerAlpha;
  auto& f = AddNote<TQKFootnoteItemInfo>(doc);
  // With a page reset, the footnote measures as "d" (4) and numbers locally, 2 as "b". Without a
  // reset it measures as its own number, "a".
  EXPECT_EQ(f.GetMeasuringText(), u"d");
  EXPECT_EQ(f.TextForPageLocalNumber(2), u"b");
  style.FootnotePageReset = false;
  EXPECT_EQ(f.GetMeasuringText(), u"a");
}

TEST_F(SeqDoc, RegisteredKindsAndDump) {
  const std::pair<int32_t, const char*> kinds[] = {
      {qksLabel, "TQKLabelItemInfo"},
      {qksSequence, "TQKSeqItemInfo"},
      {qksFootnote, "TQKFootnoteItemInfo"},
      {qksEndnote, "TQKEndnoteItemInfo"},
      {qksNoteReference, "TQKNoteReferenceItemInfo"},
      {qksSidenote, "TQKSidenoteItemInfo"},
      {qksTextBox, "TQKTextBoxItemInfo"},
      {qksPageNumber, "TQKPageNumberItemInfo"},
      {qksPageCount, "TQKPageCountItemInfo"},
  };
  for (const auto& [code, name] : kinds) {
    // Each registered style code creates its class, and the item can join the document.
    auto item = CreateItemOfStyle(code);
    ASSERT_NE(item, nullptr) << code;
    EXPECT_STREQ(item->ClassName(), name);
    // An item made by the registry can join a document and leave it.
    doc.AddItemR("", std::move(item));
  }
  // Item 2 is the footnote; its document and text show up in the dump with the "@footnote@"
  // sequence.
  auto& note = static_cast<TQKFootnoteItemInfo&>(doc.GetItem(2));
  ASSERT_NE(note.Document(), nullptr);
  note.Document()->AddNL(u"note text", 0, 0);
  std::string dump = DumpQKData(doc);
  EXPECT_NE(dump.find("footnote"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  document:\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"note text\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("seq=\"@footnote@\" counter=1"), std::string::npos) << dump;
  // Removing all items removes the sequence list.
  doc.DeleteItems(0, doc.GetItemCount());
  EXPECT_EQ(QKGetSeqList(doc, false), nullptr);
}

}  // namespace
