#pragma once
// The expression of a computed column as SQLite can compute it, for a
// generated column. Only what means the same in both is translated:
// arithmetic (+ - * / % and parentheses) over numbers and over the
// table's numeric columns (integers, bit, decimal, numeric, money,
// smallmoney, float, real), and the functions isnull (as ifnull),
// coalesce and abs. Anything else (strings, whose + joins in T-SQL and
// adds in SQLite; CONVERT, CAST, dates, other functions, columns of other
// types) does not translate. SQLite computes with 64-bit integers and
// doubles where SQL Server computes exact decimals: the results agree to
// 15 significant digits.

#include <optional>
#include <string>
#include <vector>

#include "catalog/TableColumn.h"

namespace pw {

// The SQLite expression for `expression` (T-SQL, as the catalog keeps it:
// "(isnull(([SubTotal]+[TaxAmt])+[Freight],(0)))"), its column names
// looked up among `columns` (by name, ignoring ASCII case) and quoted as
// SQLite names; nullopt when it does not translate.
std::optional<std::string> sqliteExpressionOf(const std::string& expression, const std::vector<TableColumn>& columns);

}  // namespace pw
