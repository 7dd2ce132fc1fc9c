#include "export/SqliteExpression.h"

#include <cctype>

namespace pw {
namespace {

// Bounds the text translated: an expression of the catalog is at most a
// few thousand characters.
constexpr size_t kLongestExpression = 4000;

std::string folded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool isNumericColumn(const ColumnSchema& column) {
    switch (column.typeCode) {
        case TypeCode::BigInt:
        case TypeCode::Int:
        case TypeCode::SmallInt:
        case TypeCode::TinyInt:
        case TypeCode::Bit:
        case TypeCode::Decimal:
        case TypeCode::Numeric:
        case TypeCode::Money:
        case TypeCode::SmallMoney:
        case TypeCode::Float:
        case TypeCode::Real: return true;
        default: return false;
    }
}

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    return out + "\"";
}

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::optional<std::string> sqliteExpressionOf(const std::string& expression, const std::vector<TableColumn>& columns) {
    if (expression.empty() || expression.size() > kLongestExpression) return std::nullopt;
    std::string out;
    int depth = 0;
    size_t i = 0;
    const size_t end = expression.size();
    while (i < end) {
        const char c = expression[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            if (depth < 0) return std::nullopt;
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == ',') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '[') {
            const size_t close = expression.find(']', i + 1);
            // "]]" inside a bracketed name: not worth translating.
            if (close == std::string::npos || (close + 1 < end && expression[close + 1] == ']')) return std::nullopt;
            const std::string name = folded(expression.substr(i + 1, close - i - 1));
            const TableColumn* found = nullptr;
            for (const TableColumn& column : columns)
                if (folded(column.schema.name) == name) found = &column;
            if (!found || !isNumericColumn(found->schema)) return std::nullopt;
            // A column computed and not persisted: SQLite would have to
            // compute it too; kept simple, such chains do not translate.
            if (found->schema.computed && !found->placement.stored) return std::nullopt;
            out += quotedName(found->schema.name);
            i = close + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t j = i;
            while (j < end && (std::isdigit(static_cast<unsigned char>(expression[j])) || expression[j] == '.')) ++j;
            if (j < end && (expression[j] == 'e' || expression[j] == 'E')) {
                ++j;
                if (j < end && (expression[j] == '+' || expression[j] == '-')) ++j;
                while (j < end && std::isdigit(static_cast<unsigned char>(expression[j]))) ++j;
            }
            if (j < end && isWordCharacter(expression[j])) return std::nullopt;
            out += expression.substr(i, j - i);
            i = j;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < end && isWordCharacter(expression[j])) ++j;
            const std::string word = folded(expression.substr(i, j - i));
            size_t next = j;
            while (next < end && expression[next] == ' ') ++next;
            // Only function calls, never bare words (NULL, keywords, names).
            if (next >= end || expression[next] != '(') return std::nullopt;
            if (word == "isnull") out += "ifnull";
            else if (word == "coalesce" || word == "abs") out += word;
            else return std::nullopt;
            i = j;
            continue;
        }
        return std::nullopt;  // strings, variables, anything else
    }
    if (depth != 0) return std::nullopt;
    return out;
}

}  // namespace pw
