// Running the program and the PDF checkers from tests: a shell command's exit status and
// output, and file names quoted for the shell.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace apptest {

struct TRun {
  int Status = -1;  // exit status; -1 when the program did not exit normally
  std::string Out;
};

// Runs a shell command and collects its standard output (and standard error when the
// command redirects it there).
inline TRun Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  TRun r;
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.Out.append(buf.data(), n);
  const int status = pclose(pipe);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `s` in single quotes, safe as one shell word whatever it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace apptest
