// libFuzzer target: what the command line does with names and patterns it
// did not write: catalog names (any bytes, malformed UTF-8 included) laid
// out by display width and folded to one letter case, a typed name matched
// against candidates made from the input, and a --date-format pattern
// checked and, when accepted, applied to a date. The input is split at the
// first two 0x00 bytes: typed name, candidate names (separated by '\n'),
// pattern. No crash, hang or sanitizer report; a match is a candidate's
// index; padding reaches the width asked for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/DateFormat.h"
#include "cli/DisplayWidth.h"
#include "cli/ObjectLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\0');
    const std::string_view typed = input.substr(0, first);
    std::string_view names, pattern;
    if (first != std::string_view::npos) {
        const std::string_view rest = input.substr(first + 1);
        const size_t second = rest.find('\0');
        names = rest.substr(0, second);
        if (second != std::string_view::npos) pattern = rest.substr(second + 1);
    }

    std::vector<pw::cli::NameCandidate> candidates;
    size_t start = 0;
    while (start <= names.size() && candidates.size() < 64) {
        size_t end = names.find('\n', start);
        if (end == std::string_view::npos) end = names.size();
        const std::string name(names.substr(start, end - start));
        // The same name as an object of dbo, of another schema, and as an index.
        candidates.push_back({"dbo", "", name});
        candidates.push_back({name, "", name});
        candidates.push_back({"dbo", name, name});
        const size_t width = pw::cli::displayWidth(name);
        if (width > name.size() * 2) std::abort();
        if (pw::cli::displayWidth(pw::cli::padRight(name, width + 3)) != width + 3) std::abort();
        if (pw::cli::foldLetterCase(pw::cli::foldLetterCase(name)) != pw::cli::foldLetterCase(name)) std::abort();
        (void)pw::cli::typedFormOf(candidates.back());
        start = end + 1;
    }
    for (size_t index : pw::cli::matchNames(candidates, std::string(typed)))
        if (index >= candidates.size()) std::abort();

    std::string error;
    const std::string format(pattern);
    if (pw::cli::checkDateFormat(format, error)) {
        pw::Value value;
        value.kind = pw::ValueKind::DateTimeOffset;
        value.days = 738915;
        value.integer = 123456789;
        value.scale = 7;
        value.offsetMinutes = -330;
        std::string out;
        pw::cli::appendFormattedDate(out, value, format);
    }
    return 0;
}
