// A small formatter for numbering and field templates.
//
// Understands "%s" (next argument), "%d" (next argument), "%N:s" / "%N:d" (argument N;
// the next sequential argument is then N + 1) and "%%". Everything else, including a
// directive whose argument is missing, is copied as written. Document text may reach
// the template, so nothing here throws or reads past its arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

using FormatArg = std::variant<std::u16string, int64_t>;

std::u16string FormatTemplate(std::u16string_view templ, const std::vector<FormatArg>& args);

// Doubles every "%" so that text can be used as a template that shows it literally.
std::u16string EscapePercent(std::u16string_view text);

}  // namespace plat
