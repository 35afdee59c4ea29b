/*
 * Builds the XMP metadata packet of a PDF/A-1 file as one UTF-8 string. XmlEscape makes each text
 * value fit inside element content, and Iso formats each date through a throwaway in-memory PDF
 * writer. BuildPdfA1Xmp wraps these values in fixed markup made of four rdf:Description blocks:
 * xmp dates and creator tool, dc title, author and subject, pdf keywords and producer, and the
 * PDF/A part and conformance identification.
 */
#include "pdf/PdfXmp.h"

#include "pdf/PdfWrite.h"

namespace {

// Reuses the writer's date format so the packet and the rest of the file render a time the same
// way; the writer gets no context, so nothing is encrypted.
std::string Iso(int64_t t) {
  TPdfMemorySink sink;
  TPdfWrite w(sink);
  w.AddIso8601(t);
  return w.ToPDFString();
}

}  // namespace

std::string XmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Controls below 0x20 other than tab, line feed and carriage return are skipped, since XML
        // 1.0 forbids them even escaped; bytes 0x80 and up pass through unchanged, so multi-byte
        // UTF-8 sequences stay intact.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

std::string BuildPdfA1Xmp(const TPdfXmpValues& v) {
  std::string x;
  x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
  x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"PaxPdf\">";
  x += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
  x += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">";
  // AddIso8601 writes no zone designator, so the appended "Z" marks the time as UTC.
  x += "<xmp:CreateDate>" + Iso(v.CreationDate) + "Z</xmp:CreateDate>";
  x += "<xmp:ModifyDate>" + Iso(v.ModDate) + "Z</xmp:ModifyDate>";
  x += "<xmp:CreatorTool>" + XmlEscape(v.Creator) + "</xmp:CreatorTool></rdf:Description>";
  x += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
  x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscape(v.Title) + "</rdf:li></rdf:Alt></dc:title>";
  x +=
      "<dc:creator><rdf:Seq><rdf:li xml:lang=\"x-default\">" + XmlEscape(v.Author) + "</rdf:li></rdf:Seq></dc:creator>";
  x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlEscape(v.Subject) +
       "</rdf:li></rdf:Alt></dc:description></rdf:Description>";
  x += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">";
  x += "<pdf:Keywords>" + XmlEscape(v.Keywords) + "</pdf:Keywords>";
  x += "<pdf:Producer>" + XmlEscape(v.Producer) + "</pdf:Producer></rdf:Description>";
  x += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">";
  x += "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>";
  x += "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  return x;
}
