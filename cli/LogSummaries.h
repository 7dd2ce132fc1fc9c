#pragma once
// The log verb's summaries: the walk figures (--stats) and one line per
// transaction (--transactions), as text, tsv or json.

#include <string>

#include "storage/log/LogSource.h"
#include "storage/log/LogTransactions.h"

namespace pw::cli {

void printStatsText(const LogWalkResult& result, const LogTransactionTable& transactions);
void printStatsJson(const LogWalkResult& result, const LogTransactionTable& transactions);
// `format`: "tsv" or "json".
void printTransactions(const LogWalkResult& result, const LogTransactionTable& transactions, const std::string& format);

}  // namespace pw::cli
