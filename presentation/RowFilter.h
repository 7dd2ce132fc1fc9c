#pragma once
// The filter a user types above a column of the record list, and whether a
// value passes it. Forms (spaces around them are ignored):
//
//   text          the value's text contains it (letters A-Z without case)
//   = x   <> x    equal, not equal (!= as well)
//   < x  <= x  > x  >= x
//   a..b          from a to b, both included
//   /pattern/     some part of the value's text matches the regular
//                 expression (JavaScript forms, without case; see
//                 TextPattern.h)
//   NULL          the value is NULL;  NOT NULL  it is not
//
// Comparisons follow the value's kind: numbers compare as numbers (x read
// with "." as the point; true/false for bit), dates and times compare
// their ISO text with x (so "= 1996-07-04" takes every time of that day),
// everything else compares its text with x, letters without case. An
// operand may be quoted ('x' or "x"). NULL passes no filter but NULL.

#include <memory>
#include <string>
#include <string_view>

#include "presentation/TextPattern.h"
#include "values/Value.h"

namespace pw {

enum class FilterOperator {
    All,
    Contains,
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Range,
    Regex,
    IsNull,
    IsNotNull
};

class ColumnFilter {
public:
    // Parses the typed text; an empty text passes everything. A text that
    // is not a valid filter (a bad pattern) passes everything too, and says
    // why in problem().
    static ColumnFilter parse(std::string_view text);

    bool passesAll() const { return operator_ == FilterOperator::All; }
    bool valid() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    FilterOperator op() const { return operator_; }

    bool matches(const Value& value) const;

private:
    bool compare(const Value& value, const std::string& operand, FilterOperator op) const;

    FilterOperator operator_ = FilterOperator::All;
    std::string operand_;
    std::string upper_;  // Range: the upper end
    std::shared_ptr<const TextPattern> pattern_;
    std::string problem_;
};

// ASCII letters folded to lower case; other bytes kept.
std::string foldedText(std::string_view text);

}  // namespace pw
