#include "presentation/RowFilter.h"

#include <charconv>
#include <cmath>

#include "presentation/ValueOrder.h"
#include "values/ValueText.h"

namespace pw {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string unquoted(std::string_view text) {
    text = trimmed(text);
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

bool isTimeKind(ValueKind kind) {
    switch (kind) {
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::DateTime:
        case ValueKind::SmallDateTime:
        case ValueKind::DateTime2:
        case ValueKind::DateTimeOffset: return true;
        default: return false;
    }
}

bool parseNumber(const std::string& text, long double& out) {
    const std::string folded = foldedText(text);
    if (folded == "true") return out = 1, true;
    if (folded == "false") return out = 0, true;
    double parsed = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
    out = parsed;
    return true;
}

int threeWay(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

bool decide(int order, FilterOperator op) {
    switch (op) {
        case FilterOperator::Equal: return order == 0;
        case FilterOperator::NotEqual: return order != 0;
        case FilterOperator::Less: return order < 0;
        case FilterOperator::LessOrEqual: return order <= 0;
        case FilterOperator::Greater: return order > 0;
        case FilterOperator::GreaterOrEqual: return order >= 0;
        default: return false;
    }
}

}  // namespace

std::string foldedText(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return folded;
}

ColumnFilter ColumnFilter::parse(std::string_view typed) {
    ColumnFilter filter;
    std::string_view text = trimmed(typed);
    if (text.empty()) return filter;
    const std::string folded = foldedText(text);
    if (folded == "null" || folded == "is null") {
        filter.operator_ = FilterOperator::IsNull;
        return filter;
    }
    if (folded == "not null" || folded == "is not null") {
        filter.operator_ = FilterOperator::IsNotNull;
        return filter;
    }
    if (text.size() >= 2 && text.front() == '/' && text.back() == '/') {
        const std::string pattern(text.substr(1, text.size() - 2));
        auto compiled = std::make_shared<const TextPattern>(TextPattern::compile(pattern));
        if (compiled->valid()) {
            filter.pattern_ = std::move(compiled);
            filter.operator_ = FilterOperator::Regex;
        } else {
            filter.problem_ = "not a valid pattern: " + compiled->problem();
        }
        return filter;
    }
    static const struct {
        const char* symbol;
        FilterOperator op;
    } kOperators[] = {{"<>", FilterOperator::NotEqual},    {"!=", FilterOperator::NotEqual},
                      {"<=", FilterOperator::LessOrEqual}, {">=", FilterOperator::GreaterOrEqual},
                      {"=", FilterOperator::Equal},        {"<", FilterOperator::Less},
                      {">", FilterOperator::Greater}};
    for (const auto& candidate : kOperators) {
        const std::string_view symbol(candidate.symbol);
        if (text.substr(0, symbol.size()) == symbol) {
            filter.operator_ = candidate.op;
            filter.operand_ = unquoted(text.substr(symbol.size()));
            return filter;
        }
    }
    if (const size_t dots = text.find(".."); dots != std::string_view::npos && dots > 0 && dots + 2 < text.size()) {
        filter.operator_ = FilterOperator::Range;
        filter.operand_ = unquoted(text.substr(0, dots));
        filter.upper_ = unquoted(text.substr(dots + 2));
        return filter;
    }
    filter.operator_ = FilterOperator::Contains;
    filter.operand_ = foldedText(unquoted(text));
    return filter;
}

bool ColumnFilter::compare(const Value& value, const std::string& operand, FilterOperator op) const {
    if (isNumberKind(value.kind)) {
        long double number = 0;
        if (parseNumber(operand, number)) {
            const long double own = numberOf(value);
            return decide(own < number ? -1 : (own > number ? 1 : 0), op);
        }
    }
    const std::string text = valueText(value);
    if (isTimeKind(value.kind)) {
        // "1996-07-04" stands for that whole day: every text it begins
        // compares equal to it.
        const int order = text.rfind(operand, 0) == 0 ? 0 : threeWay(text.compare(operand));
        return decide(order, op);
    }
    return decide(threeWay(foldedText(text).compare(foldedText(operand))), op);
}

bool ColumnFilter::matches(const Value& value) const {
    switch (operator_) {
        case FilterOperator::All: return true;
        case FilterOperator::IsNull: return value.isNull();
        case FilterOperator::IsNotNull: return !value.isNull();
        default: break;
    }
    if (value.isNull()) return false;
    switch (operator_) {
        case FilterOperator::Contains: return foldedText(valueText(value)).find(operand_) != std::string::npos;
        case FilterOperator::Regex: {
            return pattern_->search(valueText(value));
        }
        case FilterOperator::Range:
            return compare(value, operand_, FilterOperator::GreaterOrEqual) &&
                   compare(value, upper_, FilterOperator::LessOrEqual);
        default: return compare(value, operand_, operator_);
    }
}

}  // namespace pw
