// Serialised forms of the object tree, streams, the cross-reference table and trailer.
#include <gtest/gtest.h>
#include <zlib.h>

#include "PdfTestUtil.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfObjects.h"
#include "pdf/PdfStream.h"
#include "pdf/PdfXref.h"

using pdftest::Out;

namespace {

// Goes through WriteTo, the form an object takes inside another, so a registered object comes out
// as its "n 0 R" reference rather than its body.
std::string Write(TPdfObject& o) {
  return Out([&](TPdfWrite& w) { o.WriteTo(w); });
}

// Inflates into a 64 KiB buffer; uncompress sets n to the real length, which resize keeps. Any
// zlib error, including output over 64 KiB, returns a marker string so the comparison fails
// visibly instead of crashing.
std::string Inflate(const std::string& packed) {
  std::string out(1 << 16, '\0');
  uLongf n = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size()) != Z_OK)
    return "<inflate failed>";
  out.resize(n);
  return out;
}

}  // namespace

TEST(PdfObjects, ScalarForms) {
  TPdfNull n;
  TPdfBoolean t(true), f(false);
  TPdfNumber num(-42);
  TPdfReal r(3.14159);
  TPdfText text("a(b)");
  TPdfRawText raw("<</X 1>>");
  EXPECT_EQ(Write(n), "null");
  EXPECT_EQ(Write(t), "true");
  EXPECT_EQ(Write(f), "false");
  EXPECT_EQ(Write(num), "-42");
  // 3.14159 is written as "3.14".
  EXPECT_EQ(Write(r), "3.14");
  // Parentheses inside literal text are backslash-escaped, while raw text on the next line goes
  // out exactly as given.
  EXPECT_EQ(Write(text), "(a\\(b\\))");
  EXPECT_EQ(Write(raw), "<</X 1>>");
  // Each % takes the next argument in turn: "% 0 R /W %" with {12, 5} gives "12 0 R /W 5".
  EXPECT_EQ(TPdfRawText::CreateFmt("% 0 R /W %", {12, 5})->Value, "12 0 R /W 5");
  // With one argument for two placeholders, only the first % is replaced and the second stays as
  // it is.
  EXPECT_EQ(TPdfRawText::CreateFmt("[% %]x", {1})->Value, "[1 %]x");
}

// References are kept unique however they arrive: in rising order (the kids of the page
// tree, which skip the search), out of order, inserted, or added as ready-made items.
TEST(PdfObjects, ArrayReferencesStayUniqueInAnyOrder) {
  TPdfXref xref;
  auto& o1 = xref.Register(std::make_unique<TPdfDictionary>());
  auto& o2 = xref.Register(std::make_unique<TPdfDictionary>());
  auto& o3 = xref.Register(std::make_unique<TPdfDictionary>());
  auto& o4 = xref.Register(std::make_unique<TPdfDictionary>());
  TPdfArray a(&xref);
  // AddRef returns the reference's index: o3 lands at 0 and o1 at 1, and adding either again
  // returns the existing index without growing the array.
  EXPECT_EQ(a.AddRef(o3), 0);
  EXPECT_EQ(a.AddRef(o1), 1);
  EXPECT_EQ(a.AddRef(o3), 0);
  EXPECT_EQ(a.AddRef(o1), 1);
  // o4 arrives as a ready-made virtual object; the later AddRef(o4) finds it at index 2 instead of
  // adding a copy.
  a.AddItem(std::make_unique<TPdfVirtualObject>(o4.ObjectNumber()));
  EXPECT_EQ(a.AddRef(o4), 2);
  // Inserting o2 at 0 shifts the rest to 1..3; InsertRef then adds nothing, and AddRef(o2) reports
  // 0, giving the written order 2, 3, 1, 4.
  a.InsertItem(0, std::make_unique<TPdfVirtualObject>(o2.ObjectNumber()));
  a.InsertRef(1, o2);
  EXPECT_EQ(a.AddRef(o2), 0);
  EXPECT_EQ(Write(a), "[2 0 R 3 0 R 1 0 R 4 0 R]");
  TPdfArray kids(&xref);
  // Kids are added in rising object order; a later AddRef(o2) still finds the existing entry at
  // index 1.
  for (TPdfObject* o : {&o1, &o2, &o3, &o4}) kids.AddRef(*o);
  EXPECT_EQ(kids.AddRef(o2), 1);
  EXPECT_EQ(Write(kids), "[1 0 R 2 0 R 3 0 R 4 0 R]");
}

TEST(PdfObjects, ArraysAndDictionariesUseDelimitersOnlyWhereNeeded) {
  TPdfXref xref;
  auto& target = xref.Register(std::make_unique<TPdfDictionary>());
  TPdfArray a(&xref);
  a.AddItem(std::make_unique<TPdfNumber>(0));
  a.AddItem(std::make_unique<TPdfName>("Fit"));
  a.AddRef(target);
  EXPECT_EQ(a.AddRef(target), 2) << "a second reference to the same object is not added";
  a.AddItem(std::make_unique<TPdfReal>(1.5));
  // No space is written after a delimiter ("0/Fit"), but one separates plain tokens ("1 0 R 1.5").
  EXPECT_EQ(Write(a), "[0/Fit 1 0 R 1.5]");
  // Items returns the registered object itself rather than a reference wrapper; an out-of-range
  // index on an empty array yields nullptr.
  EXPECT_EQ(a.Items(2), &target);
  EXPECT_EQ(TPdfArray(nullptr).Items(0), nullptr);

  TPdfDictionary d(&xref);
  d.AddName("Type", "Page");
  d.AddRef("Parent", target);
  auto res = std::make_unique<TPdfDictionary>();
  res->AddItem("Font", std::make_unique<TPdfDictionary>());
  d.AddItem("Resources", std::move(res));
  d.AddNumber("Hidden", 1);
  // The trailing true keeps "Internal" out of the written dictionary, though PdfNumberByName still
  // reads it below.
  d.AddItem("Internal", std::make_unique<TPdfNumber>(9), true);
  d.AddNumber("Hidden", 2);  // replaces and moves to the end
  EXPECT_EQ(Write(d), "<</Type/Page/Parent 1 0 R/Resources<</Font<<>>>>/Hidden 2>>");
  EXPECT_EQ(d.TypeOf(), "Page");
  EXPECT_EQ(d.ValueByName("Parent"), &target);
  EXPECT_EQ(d.PdfNumberByName("Internal")->Value, 9);
  // A missing key gives nullptr from typed lookups and an empty string from the text lookup.
  EXPECT_EQ(d.PdfNumberByName("Missing"), nullptr);
  EXPECT_EQ(d.PdfTextValueByName("Missing"), "");
  EXPECT_THROW(d.AddItem("X", nullptr), EPdfInvalidValue);
}

TEST(PdfObjects, IndirectObjectsAreNumberedInOrderAndWrittenInFull) {
  TPdfXref xref;
  // Register numbers objects from 1 in the order they are registered.
  auto& a = xref.Register(std::make_unique<TPdfNumber>(7));
  auto& b = xref.Register(std::make_unique<TPdfNull>());
  EXPECT_EQ(a.ObjectNumber(), 1);
  EXPECT_EQ(b.ObjectNumber(), 2);
  EXPECT_EQ(Write(a), "1 0 R");
  // WriteValueTo writes the full body with generation 0 between "obj" and "endobj".
  EXPECT_EQ(Out([&](TPdfWrite& w) { a.WriteValueTo(w); }), "1 0 obj\n7\nendobj\n");
  TPdfNumber direct(1);
  // A direct object has no number, so writing its body is rejected.
  EXPECT_THROW(Out([&](TPdfWrite& w) { direct.WriteValueTo(w); }), EPdfInvalidOperation);
  EXPECT_THROW(xref.AddObject(nullptr), EPdfInvalidOperation);
  // Numbers outside the table, negative ones included, give nullptr rather than throwing.
  EXPECT_EQ(xref.GetObject(99), nullptr);
  EXPECT_EQ(xref.GetObject(-1), nullptr);
}

TEST(PdfObjects, XrefTableAndTrailerLines) {
  TPdfXref xref;
  xref.Register(std::make_unique<TPdfNull>());
  // Entry 1 is the registered object; entry 0 is the free list head, written with generation
  // 65535.
  xref.Entry(1).ByteOffset = 15;
  std::string table = Out([&](TPdfWrite& w) { xref.WriteTable(w); });
  // Each entry is 20 bytes: a ten-digit offset, a space, a five-digit generation, a space, the
  // type letter, a space and a newline.
  EXPECT_EQ(table, "xref\n0 2\n0000000000 65535 f \n0000000015 00000 n \n");
  TPdfTrailer trailer;
  trailer.Attributes->AddNumber("Size", 2);
  trailer.XrefAddress = 1234;
  EXPECT_EQ(Out([&](TPdfWrite& w) { trailer.WriteTo(w); }), "trailer\n<</Size 2>>\nstartxref\n1234\n%%EOF\n");
}

TEST(PdfObjects, FileHeadersOfEachVersion) {
  auto header = [](TPdfFileFormat f) { return Out([&](TPdfWrite& w) { WritePdfHeader(w, f); }); };
  EXPECT_EQ(header(pdf13), "%PDF-1.3\n");
  EXPECT_EQ(header(pdf14), "%PDF-1.4\n%\xE4\xE5\xE6\xF0\n");
  EXPECT_EQ(header(pdf15), "%PDF-1.5\n%\xF1\xF2\xF3\xF4\n");
  EXPECT_EQ(header(pdf16), "%PDF-1.6\n%\xF5\xF6\xF7\xF8\n");
}

TEST(PdfObjects, XrefStreamFieldWidths) {
  // Each pair of calls pins the two sides of one step where the field width grows.
  EXPECT_EQ(XrefOffsetWidth(59999), 2);
  EXPECT_EQ(XrefOffsetWidth(60000), 3);
  EXPECT_EQ(XrefOffsetWidth(13421771), 3);
  EXPECT_EQ(XrefOffsetWidth(13421772), 4);
  EXPECT_EQ(XrefIndexWidth(0), 1);
  EXPECT_EQ(XrefIndexWidth(254), 1);
  EXPECT_EQ(XrefIndexWidth(255), 2);
  EXPECT_EQ(XrefIndexWidth(65535), 3);
}

TEST(PdfObjects, StreamsOf99And100Bytes) {
  TPdfStream s99(nullptr, true);
  s99.Writer().Add(std::string(99, 'a'));
  // Below 100 bytes the content is written as it is, with its plain length.
  EXPECT_EQ(Write(s99), "<</Length 99>>\nstream\n" + std::string(99, 'a') + "\nendstream");

  // At 100 bytes the stream is deflated; the test reads /Length, then slices exactly that many
  // bytes after the dictionary.
  TPdfStream s100(nullptr, true);
  s100.Writer().Add(std::string(100, 'a'));
  std::string out = Write(s100);
  const std::string head = "<</Length ";
  ASSERT_EQ(out.rfind(head, 0), 0u) << out;
  size_t dictEnd = out.find(">>\nstream\n");
  ASSERT_NE(dictEnd, std::string::npos);
  EXPECT_NE(out.find("/Filter/FlateDecode>>"), std::string::npos) << out.substr(0, dictEnd + 2);
  int len = std::stoi(out.substr(head.size()));
  // dictEnd + 10 skips ">>\nstream\n", which is 2 + 1 + 6 + 1 = 10 characters.
  std::string body = out.substr(dictEnd + 10, static_cast<size_t>(len));
  EXPECT_EQ(out.substr(dictEnd + 10 + static_cast<size_t>(len)), "\nendstream");
  EXPECT_EQ(static_cast<unsigned char>(body[0]), 0x78) << "zlib header";
  EXPECT_EQ(Inflate(body), std::string(100, 'a'));
  // Written once: the content is gone afterwards.
  EXPECT_EQ(Write(s100).substr(0, 14), "<</Length 0/Fi");
}

TEST(PdfObjects, RawTextStringsAreEncryptedInEncryptedFiles) {
  // A fake cipher that increments every byte shows which bytes went through it.
  struct TPlusOne : TPdfEncryption {
    TPlusOne() : TPdfEncryption("TPlusOne", elRC4_40, {}, u"", u"o") {}
    void EncryptBuffer(const uint8_t* in, uint8_t* out, size_t n) override {
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + 1);
    }
  } enc;
  TPdfWriteContext ctx;
  ctx.Encryption = &enc;
  TPdfRawText palette("[/Indexed/DeviceRGB 1 <00FF10>]");
  // Only the bytes inside the hex string go through the cipher: 00FF10 becomes 010011, with FF
  // wrapping round to 00.
  EXPECT_EQ(Out([&](TPdfWrite& w) { palette.WriteTo(w); }, &ctx), "[/Indexed/DeviceRGB 1 <010011>]");
  TPdfRawText literal("<</T (a\\(b) /U (\\101)>>");
  // Literal strings are unescaped, encrypted and escaped again: "a\(b" becomes b ) c, written
  // "b\)c", and octal \101 ('A') becomes 'B'.
  EXPECT_EQ(Out([&](TPdfWrite& w) { literal.WriteTo(w); }, &ctx), "<</T (b\\)c) /U (B)>>");
  // With the true flag the strings are left as they are, so the output equals the input.
  TPdfRawText id("[<00><00>]", true);
  EXPECT_EQ(Out([&](TPdfWrite& w) { id.WriteTo(w); }, &ctx), "[<00><00>]");
  // Clear text bypasses the context's cipher, whereas TPdfText on the next line is encrypted.
  TPdfClearText clear("ab");
  EXPECT_EQ(Out([&](TPdfWrite& w) { clear.WriteTo(w); }, &ctx), "(ab)");
  TPdfText text("ab");
  EXPECT_EQ(Out([&](TPdfWrite& w) { text.WriteTo(w); }, &ctx), "(bc)");
  // Text given as UTF-8 is written as a hex string of the encrypted bytes, not as a literal.
  TPdfTextUTF8 unicode("\xE2\x82\xAC");
  EXPECT_EQ(Out([&](TPdfWrite& w) { unicode.WriteTo(w); }, &ctx), "<FF0021AD>");
}
