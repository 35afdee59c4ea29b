// The Python module qkpdf over libqkpdf:
//
//   qkpdf.convert(data: bytes, **options) -> bytes
//   qkpdf.convert_file(src, dst, **options) -> int (pages written)
//   qkpdf.convert_report(data: bytes, **options) -> {"pdf", "pages", "warnings"}
//
// Options are the keywords of the command line's options: paper="A4", size=(210, 297),
// margins=(20, 20, 20, 20), orientation="landscape", strict=True, headers=False,
// pdf_version="1.4", pdfa=True, outline=False, embed_fonts="whole", encrypt="rc4-128",
// permissions="print,copy", owner_password=..., user_password=....
// A failure raises qkpdf.Error with the message; what a conversion repaired or left out
// is reported through the warnings module as qkpdf.ConversionWarning. The GIL is released
// while a document converts.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "qkpdf/qkpdf.h"

namespace py = pybind11;

namespace {

std::string StringOption(const std::string& name, py::handle value) {
  if (!py::isinstance<py::str>(value)) throw py::type_error(name + " must be a str");
  return value.cast<std::string>();
}

bool BoolOption(const std::string& name, py::handle value) {
  if (!py::isinstance<py::bool_>(value)) throw py::type_error(name + " must be True or False");
  return value.cast<bool>();
}

// A tuple or list of `count` whole numbers of millimetres. Numbers beyond 32 bits are
// passed on as -1, which the option checks refuse with their own message.
std::vector<int32_t> MillimetreOption(const std::string& name, py::handle value, size_t count, const char* form) {
  const std::string shape = name + " must be a tuple " + form + " of whole millimetres";
  if (!py::isinstance<py::tuple>(value) && !py::isinstance<py::list>(value)) throw py::type_error(shape);
  py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  if (items.size() != count) throw py::value_error(shape);
  std::vector<int32_t> numbers;
  for (py::handle item : items) {
    if (!py::isinstance<py::int_>(item) || py::isinstance<py::bool_>(item)) throw py::type_error(shape);
    const long long number = PyLong_AsLongLong(item.ptr());
    if (number == -1 && PyErr_Occurred()) PyErr_Clear();
    numbers.push_back(number < INT32_MIN || number > INT32_MAX ? -1 : static_cast<int32_t>(number));
  }
  return numbers;
}

// The options among the keywords; `document`, when given, receives the name= keyword.
qkpdf::TConvertOptions OptionsFrom(const char* function, const py::kwargs& kwargs, std::string* document = nullptr) {
  qkpdf::TConvertOptions options;
  for (auto [key, value] : kwargs) {
    const std::string name = key.cast<std::string>();
    if (name == "name" && document) {
      *document = StringOption(name, value);
    } else if (name == "paper") {
      options.Paper = StringOption(name, value);
    } else if (name == "size") {
      const std::vector<int32_t> size = MillimetreOption(name, value, 2, "(width, height)");
      options.PageWidthMm = size[0];
      options.PageHeightMm = size[1];
    } else if (name == "margins") {
      const std::vector<int32_t> m = MillimetreOption(name, value, 4, "(left, top, right, bottom)");
      options.Margins = qkpdf::TMarginsMm{m[0], m[1], m[2], m[3]};
    } else if (name == "orientation") {
      options.Orientation = StringOption(name, value);
    } else if (name == "strict") {
      options.Strict = BoolOption(name, value);
    } else if (name == "headers") {
      options.Headers = BoolOption(name, value);
    } else if (name == "pdf_version") {
      options.PdfVersion = StringOption(name, value);
    } else if (name == "pdfa") {
      options.PdfA = BoolOption(name, value);
    } else if (name == "outline") {
      options.Outline = BoolOption(name, value);
    } else if (name == "embed_fonts") {
      options.EmbedFonts = StringOption(name, value);
    } else if (name == "encrypt") {
      options.Encrypt = StringOption(name, value);
    } else if (name == "permissions") {
      options.Permissions = StringOption(name, value);
    } else if (name == "owner_password") {
      options.OwnerPassword = StringOption(name, value);
    } else if (name == "user_password") {
      options.UserPassword = StringOption(name, value);
    } else {
      throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" + name + "'");
    }
  }
  return options;
}

// A path as the file system's bytes (str, bytes or os.PathLike).
std::string PathArgument(py::handle path) {
  return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

// Raises qkpdf.Error for a failure; issues the warnings of a success.
void Finish(const qkpdf::TConvertResult& result) {
  const py::module_ module = py::module_::import("qkpdf");
  const py::object error = module.attr("Error"), warning = module.attr("ConversionWarning");
  if (!result.Ok) {
    PyErr_SetString(error.ptr(), result.Error.c_str());
    throw py::error_already_set();
  }
  for (const std::string& line : result.Warnings)
    if (PyErr_WarnEx(warning.ptr(), line.c_str(), 1) != 0) throw py::error_already_set();
}

// Converts bytes, without the GIL; the result has not been checked yet.
qkpdf::TConvertResult ConvertBytes(const char* function, py::bytes data, const py::kwargs& kwargs) {
  std::string name = "document";
  const qkpdf::TConvertOptions options = OptionsFrom(function, kwargs, &name);
  char* buffer = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(data.ptr(), &buffer, &size) != 0) throw py::error_already_set();
  // `data` keeps the bytes alive and bytes never change, so they are read without the GIL.
  py::gil_scoped_release release;
  return qkpdf::Convert(std::string_view(buffer, static_cast<size_t>(size)), options, name);
}

py::bytes Convert(py::bytes data, const py::kwargs& kwargs) {
  const qkpdf::TConvertResult result = ConvertBytes("convert", data, kwargs);
  Finish(result);
  return py::bytes(result.Pdf);
}

py::dict ConvertReport(py::bytes data, const py::kwargs& kwargs) {
  const qkpdf::TConvertResult result = ConvertBytes("convert_report", data, kwargs);
  if (!result.Ok) Finish(result);
  py::list warnings;
  for (const std::string& line : result.Warnings) warnings.append(py::str(line));
  py::dict report;
  report["pdf"] = py::bytes(result.Pdf);
  report["pages"] = result.Pages;
  report["warnings"] = warnings;
  return report;
}

int32_t ConvertFile(py::object src, py::object dst, const py::kwargs& kwargs) {
  const qkpdf::TConvertOptions options = OptionsFrom("convert_file", kwargs);
  const std::string input = PathArgument(src), output = PathArgument(dst);
  qkpdf::TConvertResult result;
  {
    py::gil_scoped_release release;
    result = qkpdf::ConvertFile(input, output, options);
  }
  Finish(result);
  return result.Pages;
}

}  // namespace

PYBIND11_MODULE(qkpdf, m) {
  m.doc() = "Converts RTF and QKF documents to PDF.";
  m.attr("__version__") = qkpdf::Version();
  PyObject* error = PyErr_NewExceptionWithDoc("qkpdf.Error", "A document could not be converted; the message says why.",
                                              PyExc_Exception, nullptr);
  m.add_object("Error", py::reinterpret_steal<py::object>(error));
  PyObject* warning = PyErr_NewExceptionWithDoc(
      "qkpdf.ConversionWarning", "Something a conversion repaired or left out.", PyExc_UserWarning, nullptr);
  m.add_object("ConversionWarning", py::reinterpret_steal<py::object>(warning));
  m.def("convert", &Convert, py::arg("data"),
        "convert(data: bytes, **options) -> bytes\n\n"
        "Converts an RTF or QKF document held in memory (known by its content) and returns\n"
        "the PDF.");
  m.def("convert_file", &ConvertFile, py::arg("src"), py::arg("dst"),
        "convert_file(src, dst, **options) -> int\n\n"
        "Converts the RTF or QKF file src (QKF when named .qkf) into the PDF file dst\n"
        "(written whole or not at all) and returns the number of pages.");
  m.def("convert_report", &ConvertReport, py::arg("data"),
        "convert_report(data: bytes, **options) -> dict\n\n"
        "Converts like convert() and returns {'pdf': bytes, 'pages': int, 'warnings': [str]}\n"
        "instead of issuing the warnings. name='file.rtf' names the document in messages\n"
        "(also accepted by convert()).");
}
