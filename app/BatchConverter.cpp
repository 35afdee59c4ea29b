#include "app/BatchConverter.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <system_error>

#include "app/HeadlessForm1View.h"
#include "app/SuiteAdapters.h"
#include "app/Unit1.h"
#include "platform/TextCase.h"
#include "suite/qkf/QKF.h"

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

// The open dialog's filter index for a document: QKF by its extension, RTF by its
// first bytes, whatever its name; a document without a file name (bytes in memory,
// standard input) is QKF by its first bytes too. 0 otherwise.
int32_t FilterIndexFor(const std::string& path, std::string_view head) {
  if (plat::EqualsNoCase(fs::path(path).extension().string(), ".qkf")) return kOpenFilterQKF;
  if (LooksLikeRtf(head)) return kOpenFilterRTF;
  if (path.empty() && !head.empty() && LooksLikeQKF(head)) return kOpenFilterQKF;
  return 0;
}

// A document read from standard input is held in memory: at most this much of it.
constexpr size_t kMaxStandardInputBytes = size_t{1} << 30;

// All of standard input, or the reason it cannot be read.
bool ReadStandardInput(std::string& bytes, std::string& error) {
  char buf[1 << 16];
  for (;;) {
    if (bytes.size() > kMaxStandardInputBytes) {
      error = "standard input holds more than 1 GiB; save the document to a file and convert that";
      return false;
    }
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    bytes.append(buf, static_cast<size_t>(n));
  }
}

// Writes all of `data` to a descriptor; false when the reader went away.
bool WriteAllTo(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool ReadExactly(int fd, void* out, size_t size) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string Join(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
  return text;
}

}  // namespace

std::string DefaultOutputPath(const std::string& input) { return fs::path(input).replace_extension(".pdf").string(); }

TBatchConverter::TBatchConverter(const TCommandLineOptions& options, TConverterServices services, std::ostream& err,
                                 bool showProgress)
    : FOptions(options), FServices(std::move(services)), FErr(err), FShowProgress(showProgress) {}

std::string TBatchConverter::OutputPathFor(const std::string& input) const {
  if (FOptions.Output) return *FOptions.Output;
  if (input == kStandardStreamName) return kStandardStreamName;  // standard input to standard output
  if (FOptions.OutDir)
    return (fs::path(*FOptions.OutDir) / fs::path(input).filename().replace_extension(".pdf")).string();
  return DefaultOutputPath(input);
}

void TBatchConverter::Report(std::string& lines, const std::string& input, const std::string& text) const {
  lines += "qkpdf: " + (input == kStandardStreamName ? std::string("standard input") : input) + ": " + text + '\n';
}

std::string TBatchConverter::CheckOutput(const std::string& output) const {
  if (output == kStandardStreamName) return {};
  for (const std::string& other : FOptions.Inputs) {
    if (other != kStandardStreamName && SameFile(output, other))
      return "the output " + output + " would overwrite the input " + other;
  }
  return {};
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

  // Outputs and the reasons some must not be written are settled first, in input order,
  // so that a batch decides the same whatever order its conversions finish in.
  const size_t count = FOptions.Inputs.size();
  std::map<std::string, std::string> outputOwners;  // comparable output path -> input
  std::vector<std::string> blocked(count);
  FOutputs.assign(count, {});
  for (size_t i = 0; i < count; ++i) {
    const std::string& input = FOptions.Inputs[i];
    FOutputs[i] = OutputPathFor(input);
    blocked[i] = CheckOutput(FOutputs[i]);
    if (blocked[i].empty() && FOutputs[i] != kStandardStreamName) {
      auto [it, added] = outputOwners.emplace(ComparablePath(FOutputs[i]), input);
      if (!added) blocked[i] = "the output " + FOutputs[i] + " is also the output of " + it->second;
    }
  }

  std::vector<TResult> results(count);
  const bool usesStandardStreams =
      std::find(FOptions.Inputs.begin(), FOptions.Inputs.end(), kStandardStreamName) != FOptions.Inputs.end() ||
      (FOptions.Output && *FOptions.Output == kStandardStreamName);
  if (FOptions.Jobs > 1 && count > 1 && !usesStandardStreams && FServices.CanConvert()) {
    RunInProcesses(results, blocked);
  } else {
    for (size_t i = 0; i < count; ++i) {
      if (blocked[i].empty()) {
        results[i] = ConvertInput(i);
      } else {
        Report(results[i].Lines, FOptions.Inputs[i], blocked[i]);
      }
      Print(i, results[i]);
    }
  }

  size_t failures = 0;
  for (const TResult& r : results) failures += r.Ok ? 0 : 1;
  if (count > 1) FErr << (count - failures) << " converted, " << failures << " failed\n";
  FErr.flush();
  return failures == 0 ? 0 : 1;
}

void TBatchConverter::Print(size_t index, const TResult& result) {
  const size_t count = FOptions.Inputs.size();
  if (FShowProgress && count > 1) FErr << '[' << (index + 1) << '/' << count << "] " << FOptions.Inputs[index] << '\n';
  FErr << result.Lines << std::flush;
}

TBatchConverter::TResult TBatchConverter::ConvertInput(size_t index) {
  TResult r;
  const std::string& input = FOptions.Inputs[index];
  const std::string error = Convert(input, FOutputs[index], r.Lines);
  r.Ok = error.empty();
  if (!r.Ok) Report(r.Lines, input, error);
  return r;
}

// Worker processes: each takes the index of an input from its task pipe, converts it,
// and answers on its result pipe with [index u32][ok u8][length u32][message lines].
// A worker that dies takes only its current input with it; another one is started for
// the rest.
struct TBatchConverter::TWorker {
  pid_t Pid = -1;
  int Task = -1, Result = -1;
  long Busy = -1;  // index being converted
};

struct TBatchConverter::TWorkerPool {
  std::vector<TResult>& Results;
  std::vector<bool> Done;    // per input: its result is in Results
  std::vector<size_t> Todo;  // the inputs to convert, in order
  size_t NextTodo = 0;       // the first of Todo no worker has taken
  std::vector<TWorker> Workers;
};

void TBatchConverter::RunInProcesses(std::vector<TResult>& results, const std::vector<std::string>& blocked) {
  const size_t count = FOptions.Inputs.size();
  TWorkerPool pool{results, std::vector<bool>(count, false), {}, 0, {}};
  for (size_t i = 0; i < count; ++i) {
    if (blocked[i].empty()) {
      pool.Todo.push_back(i);
    } else {
      Report(results[i].Lines, FOptions.Inputs[i], blocked[i]);
      pool.Done[i] = true;
    }
  }
  size_t printed = 0;
  auto printReady = [&] {
    while (printed < count && pool.Done[printed]) {
      Print(printed, results[printed]);
      ++printed;
    }
  };

  pool.Workers.resize(std::min<size_t>(static_cast<size_t>(FOptions.Jobs), pool.Todo.size()));
  // A worker must not see its parent's death as an end of its task pipe only: its
  // writes to a closed result pipe must fail, not kill it.
  struct sigaction ignorePipe {
  }, oldPipe{};
  ignorePipe.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignorePipe, &oldPipe);

  for (TWorker& w : pool.Workers)
    if (StartWorker(pool, w)) Dispatch(pool, w);

  std::vector<pollfd> fds;
  std::vector<TWorker*> owners;
  for (;;) {
    fds.clear();
    owners.clear();
    for (TWorker& w : pool.Workers) {
      if (w.Result < 0) continue;
      fds.push_back(pollfd{w.Result, POLLIN, 0});
      owners.push_back(&w);
    }
    if (fds.empty()) break;
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < fds.size(); ++k)
      if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) TakeAnswer(pool, *owners[k]);
    printReady();
  }
  // Inputs no worker could take (fork failed): converted here, one after another.
  for (; pool.NextTodo < pool.Todo.size(); ++pool.NextTodo) {
    const size_t i = pool.Todo[pool.NextTodo];
    results[i] = ConvertInput(i);
    pool.Done[i] = true;
  }
  printReady();
  sigaction(SIGPIPE, &oldPipe, nullptr);
}

bool TBatchConverter::StartWorker(TWorkerPool& pool, TWorker& w) {
  int task[2], result[2];
  if (pipe2(task, O_CLOEXEC) != 0) return false;
  if (pipe2(result, O_CLOEXEC) != 0) {
    close(task[0]);
    close(task[1]);
    return false;
  }
  std::cout.flush();
  FErr.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {task[0], task[1], result[0], result[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    close(task[1]);
    close(result[0]);
    for (TWorker& other : pool.Workers) {
      if (other.Task >= 0) close(other.Task);
      if (other.Result >= 0) close(other.Result);
    }
    // The processes share the cores between them: a document gets no thread of its own
    // (QKPDF_THREADS, when set, still decides).
    if (pool.Workers.size() > 1) setenv("QKPDF_THREADS", "1", 0);
    ServeTasks(task[0], result[1]);
  }
  close(task[0]);
  close(result[1]);
  w = TWorker{pid, task[1], result[0], -1};
  return true;
}

void TBatchConverter::ServeTasks(int task, int result) {
  const size_t count = FOptions.Inputs.size();
  uint32_t index = 0;
  while (ReadExactly(task, &index, sizeof index)) {
    TResult r = index < count ? ConvertInput(index) : TResult{};
    std::string record(reinterpret_cast<const char*>(&index), sizeof index);
    record.push_back(r.Ok ? 1 : 0);
    const uint32_t size = static_cast<uint32_t>(r.Lines.size());
    record.append(reinterpret_cast<const char*>(&size), sizeof size);
    record += r.Lines;
    if (!WriteAllTo(result, record)) break;
  }
  _exit(0);
}

int TBatchConverter::StopWorker(TWorker& w) {
  if (w.Task >= 0) close(w.Task);
  if (w.Result >= 0) close(w.Result);
  int status = 0;
  if (w.Pid > 0) waitpid(w.Pid, &status, 0);
  w = TWorker{};
  return status;
}

void TBatchConverter::Dispatch(TWorkerPool& pool, TWorker& w) {
  if (pool.NextTodo >= pool.Todo.size()) {
    StopWorker(w);
    return;
  }
  const uint32_t index = static_cast<uint32_t>(pool.Todo[pool.NextTodo++]);
  w.Busy = index;
  if (!WriteAllTo(w.Task, std::string_view(reinterpret_cast<const char*>(&index), sizeof index))) {
    --pool.NextTodo;  // the worker is gone; its death is seen on its result pipe
    w.Busy = -1;
  }
}

void TBatchConverter::TakeAnswer(TWorkerPool& pool, TWorker& w) {
  const size_t count = FOptions.Inputs.size();
  uint32_t index = 0, size = 0;
  uint8_t ok = 0;
  std::string lines;
  const bool got = ReadExactly(w.Result, &index, sizeof index) && ReadExactly(w.Result, &ok, 1) &&
                   ReadExactly(w.Result, &size, sizeof size) && index < count &&
                   (lines.resize(size), ReadExactly(w.Result, lines.data(), size));
  if (got) {
    pool.Results[index] = TResult{ok != 0, std::move(lines)};
    pool.Done[index] = true;
    w.Busy = -1;
    Dispatch(pool, w);
    return;
  }
  // The worker ended without answering: its input failed; another worker takes the
  // inputs still waiting.
  const long busy = w.Busy;
  const int status = StopWorker(w);
  if (busy >= 0) {
    const size_t i = static_cast<size_t>(busy);
    const std::string why = WIFSIGNALED(status)
                                ? "the conversion ended abnormally (signal " + std::to_string(WTERMSIG(status)) + ": " +
                                      strsignal(WTERMSIG(status)) + ")"
                                : "the conversion ended abnormally";
    pool.Results[i] = TResult{};
    Report(pool.Results[i].Lines, FOptions.Inputs[i], why);
    pool.Done[i] = true;
  }
  if (pool.NextTodo < pool.Todo.size() && StartWorker(pool, w)) Dispatch(pool, w);
}

std::string TBatchConverter::Convert(const std::string& input, const std::string& output, std::string& lines) {
  std::string bytes, error;
  if (input == kStandardStreamName && !ReadStandardInput(bytes, error)) return error;
  TDocumentOutcome outcome = ConvertDocument(input, input == kStandardStreamName ? &bytes : nullptr, output);
  for (const std::string& warning : outcome.Warnings) Report(lines, input, "warning: " + warning);
  return outcome.Error;
}

TBatchConverter::TDocumentOutcome TBatchConverter::ConvertDocument(const std::string& input, std::string* bytes,
                                                                   const std::string& output) {
  TDocumentOutcome outcome;
  outcome.Error = ConvertDocument(input, bytes, output, outcome);
  return outcome;
}

std::string TBatchConverter::ConvertDocument(const std::string& input, std::string* bytes, const std::string& output,
                                             TDocumentOutcome& outcome) {
  // The document is recognised by its content, not its name.
  std::string head, error;
  const bool inMemory = bytes != nullptr;
  if (inMemory) {
    head = bytes->substr(0, kRtfSignatureBytes);
  } else if (!ReadFileHead(input, head, error)) {
    return error;
  }
  const int32_t filterIndex = FilterIndexFor(inMemory ? std::string() : input, head);
  if (filterIndex == 0) return kNotRtfMessage;
  if (!FServices.CanConvert()) return kConversionNotAvailable;

  THeadlessForm1View view;
  TForm1 form(view, FServices);
  form.SetPrintHeadersAndFooters(!FOptions.NoHeaders);
  form.SetReleaseDrawnPages(true);  // one save per opening
  try {
    form.FormCreate();
    form.SetStrictLoading(FOptions.Strict);

    if (inMemory && form.ReportHelper()) SuiteSetInputBytes(form.ReportHelper()->Quillet(), input, std::move(*bytes));
    view.SetOpenAnswer(input, filterIndex);
    form.btnOpenFileClick();
    if (const TWorkflowResult& opened = form.LastResult(); opened.Failed()) {
      // The dialog puts the reason under its message; the command line needs only the
      // reason, which names the file itself.
      if (opened.Reason.empty()) return opened.Message;
      std::string text = opened.Reason;
      if (text.starts_with(input + ": ")) text.erase(0, input.size() + 2);  // named already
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

    // The load's warnings (what it repaired) come before the save's.
    for (const TRecordedMessage& m : view.Messages()) {
      if (m.Kind != TMessageKind::Warning) continue;
      std::istringstream text(m.Text);
      for (std::string line; std::getline(text, line);) outcome.Warnings.push_back(line);
    }
    view.ClearMessages();
    view.SetSaveAnswer(output);
    form.btnSavePDFClick();
  } catch (const std::exception& e) {
    return e.what();
  }

  std::vector<std::string> errors;
  for (const TRecordedMessage& m : view.Messages()) {
    if (m.Kind != TMessageKind::Warning) continue;
    std::istringstream text(m.Text);
    for (std::string line; std::getline(text, line);) outcome.Warnings.push_back(line);
  }
  const TWorkflowResult& saved = form.LastResult();
  if (saved.Failure == TWorkflowFailure::Save) {
    // "Cannot save PDF" naming the output, with the reason.
    errors.push_back(std::string(kSaveErrorMessage) + " " +
                     (output == kStandardStreamName ? std::string("to standard output") : output) +
                     (saved.Reason.empty() ? "" : ": " + saved.Reason));
  } else if (saved.Failed()) {
    errors.push_back(WithReason(saved.Message, saved.Reason));
  }
  if (errors.empty() && form.ReportHelper()) outcome.Pages = form.ReportHelper()->GetPagesCount();
  return Join(errors, "; ");
}

void UseOneHeapForConversions() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace qkapp
