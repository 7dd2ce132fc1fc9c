#include "cli/DateFormat.h"

#include "values/ValueText.h"

namespace pw::cli {
namespace {

constexpr const char* kConversions = "YymbdHIpMSfzFT%";

// The parts of a value's ISO text: "yyyy-mm-dd[ hh:mm:ss[.f…][ +hh:mm]]".
struct DateParts {
    std::string year = "0001", month = "01", day = "01";
    std::string hour = "00", minute = "00", second = "00";
    std::string fraction;
    std::string offset;
};

DateParts partsOf(const std::string& iso) {
    DateParts parts;
    if (iso.size() >= 10) {
        parts.year = iso.substr(0, 4);
        parts.month = iso.substr(5, 2);
        parts.day = iso.substr(8, 2);
    }
    if (iso.size() >= 19) {
        parts.hour = iso.substr(11, 2);
        parts.minute = iso.substr(14, 2);
        parts.second = iso.substr(17, 2);
        size_t position = 19;
        if (position < iso.size() && iso[position] == '.') {
            const size_t end = iso.find(' ', position);
            parts.fraction = iso.substr(position + 1, (end == std::string::npos ? iso.size() : end) - position - 1);
            position = end == std::string::npos ? iso.size() : end;
        }
        if (position < iso.size() && iso[position] == ' ') parts.offset = iso.substr(position + 1);
    }
    return parts;
}

}  // namespace

bool checkDateFormat(const std::string& pattern, std::string& error) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 == pattern.size() || std::string_view(kConversions).find(pattern[i + 1]) == std::string_view::npos) {
            error = "--date-format: unknown conversion '" + pattern.substr(i, 2) +
                    "' (known: %Y %y %m %b %d %H %I %p %M %S %f %z %F %T %%)";
            return false;
        }
        ++i;
    }
    return true;
}

bool takesDateFormat(ValueKind kind) {
    return kind == ValueKind::Date || kind == ValueKind::DateTime || kind == ValueKind::SmallDateTime ||
           kind == ValueKind::DateTime2 || kind == ValueKind::DateTimeOffset;
}

void appendFormattedDate(std::string& out, const Value& value, const std::string& pattern) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const DateParts parts = partsOf(valueText(value));
    const int hour = (parts.hour[0] - '0') * 10 + (parts.hour[1] - '0');
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        switch (pattern[++i]) {
            case 'Y': out += parts.year; break;
            case 'y': out += parts.year.substr(2); break;
            case 'm': out += parts.month; break;
            case 'b': {
                const int month = (parts.month[0] - '0') * 10 + (parts.month[1] - '0');
                out += month >= 1 && month <= 12 ? kMonths[month - 1] : parts.month.c_str();
                break;
            }
            case 'd': out += parts.day; break;
            case 'H': out += parts.hour; break;
            case 'I': {
                const int twelve = hour % 12 == 0 ? 12 : hour % 12;
                out.push_back(char('0' + twelve / 10));
                out.push_back(char('0' + twelve % 10));
                break;
            }
            case 'p': out += hour < 12 ? "AM" : "PM"; break;
            case 'M': out += parts.minute; break;
            case 'S': out += parts.second; break;
            case 'f': out += parts.fraction; break;
            case 'z': out += parts.offset; break;
            case 'F': out += parts.year + "-" + parts.month + "-" + parts.day; break;
            case 'T': out += parts.hour + ":" + parts.minute + ":" + parts.second; break;
            default: out.push_back(pattern[i]); break;  // "%%"
        }
    }
}

}  // namespace pw::cli
