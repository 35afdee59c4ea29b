// The manual page qkpdf(1) and `qkpdf --help` name the same options, so the two cannot drift.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "QkVersion.h"
#include "app/CommandLine.h"

namespace {

// Every option a text names: "--word" and the one-letter "-x" forms.
std::set<std::string> OptionsIn(const std::string& text) {
  static const std::regex option(R"((^|[\s,\[(])(--?[A-Za-z][A-Za-z0-9-]*))");
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) found.insert((*it)[2].str());
  return found;
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    pclose(pipe);
  }
  return out;
}

// The page as a reader sees it: rendered by man(1) when it is installed, else the source
// with roff's escaped hyphens read as hyphens.
std::string RenderedManualPage() {
  const std::string page = std::string(QK_BINARY_DIR) + "/qkpdf.1";
  if (std::system("command -v man >/dev/null 2>&1") == 0) {
    const std::string shown = Run("LC_ALL=C MANWIDTH=200 man -l '" + page + "' 2>/dev/null");
    if (!shown.empty()) return shown;
  }
  std::ifstream in(page);
  std::stringstream source;
  source << in.rdbuf();
  return std::regex_replace(source.str(), std::regex(R"(\\-)"), "-");
}

TEST(ManualPage, NamesEveryOptionOfTheHelpAndNoOther) {
  const std::string manual = RenderedManualPage();
  ASSERT_NE(manual.find("qkpdf"), std::string::npos) << "no manual page in " << QK_BINARY_DIR;
  const std::set<std::string> help = OptionsIn(qkapp::UsageText());
  const std::set<std::string> man = OptionsIn(manual);
  ASSERT_GT(help.size(), 10u);
  for (const std::string& option : help) EXPECT_TRUE(man.count(option)) << option << " is missing from qkpdf(1)";
  for (const std::string& option : man)
    EXPECT_TRUE(help.count(option)) << option << " is in qkpdf(1) but not in --help";
}

TEST(ManualPage, CarriesTheBuiltVersion) {
  EXPECT_NE(RenderedManualPage().find("qkpdf " QK_VERSION_STRING), std::string::npos);
}

}  // namespace
