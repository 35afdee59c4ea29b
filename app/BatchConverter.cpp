#include "app/BatchConverter.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "app/HeadlessForm1View.h"
#include "app/SuiteAdapters.h"
#include "app/Unit1.h"

namespace qkapp {

namespace fs = std::filesystem;

namespace {

// A path in a form where two names of the same file compare equal as far as the file
// system can tell without the file existing.
std::string ComparablePath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path).lexically_normal().string();
  return p.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  return ComparablePath(a) == ComparablePath(b);
}

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The open dialog's filter index for a file: by extension, else by the RTF signature.
// 0 when the file is neither.
int32_t FilterIndexFor(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".rtf") return kOpenFilterRTF;
  if (ext == ".qkf") return kOpenFilterQKF;
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  in.read(head, sizeof head);
  if (in.gcount() == 5 && std::string_view(head, 5) == "{\\rtf") return kOpenFilterRTF;
  return 0;
}

std::string Join(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
  return text;
}

}  // namespace

std::string DefaultOutputPath(const std::string& input) {
  return fs::path(input).replace_extension(".pdf").string();
}

TBatchConverter::TBatchConverter(const TCommandLineOptions& options, TConverterServices services, std::ostream& err,
                                 bool showProgress)
    : FOptions(options), FServices(std::move(services)), FErr(err), FShowProgress(showProgress) {}

std::string TBatchConverter::OutputPathFor(const std::string& input) const {
  if (FOptions.Output) return *FOptions.Output;
  if (FOptions.OutDir) return (fs::path(*FOptions.OutDir) / fs::path(input).filename().replace_extension(".pdf")).string();
  return DefaultOutputPath(input);
}

void TBatchConverter::Report(const std::string& input, const std::string& text) {
  FErr << "qkpdf: " << input << ": " << text << '\n';
}

int TBatchConverter::Run() {
  if (FOptions.OutDir) {
    std::error_code ec;
    fs::create_directories(*FOptions.OutDir, ec);
    if (ec || !fs::is_directory(*FOptions.OutDir)) {
      FErr << "qkpdf: cannot use output folder " << *FOptions.OutDir << ": "
           << (ec ? ec.message() : std::string("not a folder")) << '\n';
      return 1;
    }
  }

  const size_t count = FOptions.Inputs.size();
  std::map<std::string, std::string> outputOwners;  // comparable output path -> input
  int failures = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string& input = FOptions.Inputs[i];
    if (FShowProgress && count > 1) FErr << '[' << (i + 1) << '/' << count << "] " << input << '\n' << std::flush;
    const std::string output = OutputPathFor(input);

    std::string error;
    for (const std::string& other : FOptions.Inputs) {
      if (SameFile(output, other)) {
        error = "the output " + output + " would overwrite the input " + other;
        break;
      }
    }
    if (error.empty()) {
      auto [it, added] = outputOwners.emplace(ComparablePath(output), input);
      if (!added) error = "the output " + output + " is also the output of " + it->second;
    }
    if (error.empty()) error = Convert(input, output);
    if (!error.empty()) {
      Report(input, error);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

std::string TBatchConverter::Convert(const std::string& input, const std::string& output) {
  std::error_code ec;
  if (!fs::exists(input, ec)) return "no such file";
  if (!fs::is_regular_file(input, ec)) return "not a regular file";
  const int32_t filterIndex = FilterIndexFor(input);
  if (filterIndex == 0) return "not an RTF or QKF document (expected the extension .rtf or .qkf)";
  if (!FServices.CanConvert()) return kConversionNotAvailable;

  THeadlessForm1View view;
  TForm1 form(view, FServices);
  form.SetPrintHeadersAndFooters(!FOptions.NoHeaders);
  try {
    form.FormCreate();

    view.SetOpenAnswer(input, filterIndex);
    form.btnOpenFileClick();
    if (view.HasError()) {
      // The dialog only says that loading failed; the command line adds why.
      std::string text = view.Messages().back().Text;
      if (text == kLoadErrorMessage && form.ReportHelper()) {
        std::string why = SuiteLastLoadError(form.ReportHelper()->Quillet());
        if (why.starts_with(input + ": ")) why.erase(0, input.size() + 2);  // named already
        if (!why.empty()) text += ": " + why;
      }
      return text;
    }

    // The options act as a user of the dialog would: choose in the list, type into the
    // edits, pick an orientation.
    if (FOptions.PaperIndex) {
      view.SetPageSizeIndex(*FOptions.PaperIndex);
      form.cmbPageSizeClick();
    }
    if (FOptions.Size) {
      view.SetEditText(txtWidth, std::to_string(FOptions.Size->Width));
      form.txtPageSizeChange();
      view.SetEditText(txtHeight, std::to_string(FOptions.Size->Height));
      form.txtPageSizeChange();
    }
    if (FOptions.Margins) {
      view.SetEditText(txtLeft, std::to_string(FOptions.Margins->Left));
      view.SetEditText(txtTop, std::to_string(FOptions.Margins->Top));
      view.SetEditText(txtRight, std::to_string(FOptions.Margins->Right));
      view.SetEditText(txtBottom, std::to_string(FOptions.Margins->Bottom));
    }
    if (FOptions.Orientation) view.SetOrientationIndex(*FOptions.Orientation);

    if (!view.GetSaveEnabled()) return "the document has no text to convert";

    view.ClearMessages();
    view.SetSaveAnswer(output);
    form.btnSavePDFClick();
  } catch (const std::exception& e) {
    return e.what();
  }

  std::vector<std::string> errors;
  for (const TRecordedMessage& m : view.Messages()) {
    if (m.Kind == TMessageKind::Warning) {
      std::istringstream lines(m.Text);
      for (std::string line; std::getline(lines, line);) Report(input, "warning: " + line);
    } else if (m.Text == kSaveErrorMessage) {
      errors.push_back(m.Text + " " + output);
    } else {
      errors.push_back(m.Text);
    }
  }
  return Join(errors, "; ");
}

}  // namespace qkapp
