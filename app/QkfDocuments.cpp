/*
 * Loads an RTF or QKF file into a body and six header and footer documents that share one style
 * sheet, then dumps it as text or saves it as QKF. The format is chosen by the file's extension
 * and confirmed by its first bytes. TLoadedDocument owns the documents, and Load fills them,
 * prefixing any error with the file name. DumpDocumentFile hands non-QKF names to the RTF dump
 * reader instead, while ConvertToQKF always goes through Load.
 */
#include "app/QkfDocuments.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/SuiteAdapters.h"
#include "suite/model/CQKData.h"
#include "suite/model/QKDocDump.h"
#include "suite/model/QKStyle.h"
#include "suite/qkf/QKF.h"
#include "suite/rtf/QKRTFBuilder.h"

namespace qkapp {

namespace {

// kRtfKinds, Parts and kQKFHeaderFooterNames match index for index, with headers at even indices
// and footers at odd ones.
constexpr int kParts = 6;
constexpr TQKRTFHeaderFooterType kRtfKinds[kParts] = {rtf_hf_Header,  rtf_hf_Footer,  rtf_hf_HeaderF,
                                                      rtf_hf_FooterF, rtf_hf_HeaderL, rtf_hf_FooterL};

// A body and its six headers and footers over one style sheet.
struct TLoadedDocument {
  // Style is declared first, so it is built before Body and Parts, which are constructed over it.
  TQKStyle Style;
  TCustomQKData Body{Style};
  std::vector<std::unique_ptr<TCustomQKData>> Parts;
  TLoadedDocument() {
    for (int k = 0; k < kParts; ++k) Parts.push_back(std::make_unique<TCustomQKData>(Style));
  }
  // Pairs each part's name with a non-owning pointer to its document, valid only while this
  // TLoadedDocument lives; names are widened byte by byte, which keeps ASCII names unchanged.
  TQKFExtraDocuments Extra() const {
    TQKFExtraDocuments out;
    for (int k = 0; k < kParts; ++k) {
      const std::string n = kQKFHeaderFooterNames[k];
      out.emplace_back(std::u16string(n.begin(), n.end()), Parts[static_cast<size_t>(k)].get());
    }
    return out;
  }
};

// A file named .qkf (any case) is read as QKF, any other as RTF, as the converter
// opens them; either must hold what its name says.
bool IsQKFName(const std::string& fileName) {
  // Only the last extension counts: "Report.QKF" is QKF, while "a.qkf.rtf" and a name without an
  // extension are RTF.
  std::string ext = std::filesystem::path(fileName).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".qkf";
}

bool Load(const std::string& fileName, TLoadedDocument& doc, std::string& error) {
  std::string head, why;
  // The first bytes are read before any parser runs, so a missing file, a folder or an unreadable
  // file is reported with its own reason.
  if (!ReadFileHead(fileName, head, why)) {
    error = fileName + ": " + why;
    return false;
  }
  if (!IsQKFName(fileName)) {
    if (!LooksLikeRtf(head)) {
      error = fileName + ": " + kNotRtfMessage;
      return false;
    }
    TQKRTFReaderProperties props;
    // Styles met in the RTF are added to the shared style sheet when needed.
    props.TextStyleMode = ::qkrsAddIfNeeded;
    props.ParaStyleMode = ::qkrsAddIfNeeded;
    props.ReadDocParameters = true;
    for (int k = 0; k < kParts; ++k) {
      const TQKRTFHeaderFooterType t = kRtfKinds[k];
      // Odd indices are footers, matching the order of kRtfKinds.
      if (k % 2 == 1)
        props.SetFooter(doc.Parts[static_cast<size_t>(k)].get(), t);
      else
        props.SetHeader(doc.Parts[static_cast<size_t>(k)].get(), t);
    }
    const TQKRTFErrorCode ec = props.ReadFromFile(std::filesystem::path(fileName), doc.Body, false);
    if (ec == rtf_ec_OK) return true;
    error = fileName + ": " + props.ErrorText();
    return false;
  }
  if (!LooksLikeQKF(head)) {
    error = fileName + ": " + kNotQKFMessage;
    return false;
  }
  TQKFLoadSettings settings;
  // The whole document is read, and the six parts are handed over as named extra documents to be
  // filled.
  settings.Options = kQKFWholeDocumentOptions;
  settings.ExtraDocuments = doc.Extra();
  TQKFLoadResult r = LoadQKFFromFile(doc.Body, fileName, settings);
  if (r.Ok) return true;
  error = fileName + ": " + r.Error;
  return false;
}

}  // namespace

TDocumentDumpResult DumpDocumentFile(const std::string& fileName) {
  TDocumentDumpResult r;
  if (!IsQKFName(fileName)) {
    std::string head, why;
    // When the head was read but is not RTF, `why` stays empty, so the not-RTF message is used.
    if (!ReadFileHead(fileName, head, why) || !LooksLikeRtf(head)) {
      r.Error = fileName + ": " + (why.empty() ? std::string(kNotRtfMessage) : why);
      return r;
    }
    const TQKRTFDumpResult rtf = LoadRTFForDump(fileName);
    r.Ok = rtf.Ok;
    r.Text = rtf.Text;
    r.Error = rtf.Error;
    return r;
  }
  try {
    // The document lives on the heap and is freed when the function returns, also on an exception.
    auto doc = std::make_unique<TLoadedDocument>();
    if (!Load(fileName, *doc, r.Error)) return r;
    r.Text = DumpQKData(doc->Body);
    for (int k = 0; k < kParts; ++k) {
      const TCustomQKData& part = *doc->Parts[static_cast<size_t>(k)];
      // Empty parts are skipped; each other part follows the body under its name and is indented
      // by four.
      if (part.GetItemCount() == 0) continue;
      r.Text += std::string(kQKFHeaderFooterNames[k]) + ":\n";
      DumpQKData(part, r.Text, 4);
    }
    // Ok is set only after the body and every non-empty part have been dumped.
    r.Ok = true;
  } catch (const std::exception& e) {
    r.Error = fileName + ": " + e.what();
  }
  return r;
}

bool ConvertToQKF(const std::string& input, const std::string& output, bool binary, std::string& error) {
  try {
    auto doc = std::make_unique<TLoadedDocument>();
    if (!Load(input, *doc, error)) return false;
    TQKFSaveSettings settings;
    settings.Binary = binary;
    settings.ExtraDocuments = doc->Extra();
    // The style sheet's colour is saved with the document.
    settings.Color = doc->Style.Color;
    std::string why;
    if (SaveQKFToFile(doc->Body, output, settings, why)) return true;
    // Load errors name the input, save errors name the output, and exceptions name the input.
    error = output + ": " + why;
  } catch (const std::exception& e) {
    error = input + ": " + e.what();
  }
  return false;
}

}  // namespace qkapp
