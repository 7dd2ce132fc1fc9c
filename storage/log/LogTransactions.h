#pragma once
// The transactions of a walked log: each one's begin (LSN, time, name),
// its end (commit LSN and time) and its records, grouped by transaction id.
// Records of stale blocks are kept apart from current ones (an older use of
// a VLF may have reused a transaction id).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/log/LogRecord.h"

namespace pw {

struct LogTransaction {
    uint64_t id = 0;
    bool stale = false;
    bool begun = false;  // its begin record is in the log
    Lsn beginLsn;
    LogTime beginTime;
    std::string name;
    std::string userSid;
    bool committed = false;
    Lsn commitLsn;
    LogTime commitTime;
    uint64_t records = 0;
    uint64_t rowOperations = 0;
};

class LogTransactionTable {
public:
    static constexpr size_t kMaxTransactions = 1 << 20;

    // Counts `record` in its transaction (transaction id 0 holds records
    // of no transaction and is not listed). Beyond kMaxTransactions new
    // transactions are counted in dropped() only.
    void add(const LogRecord& record);

    // In order of first appearance.
    const std::vector<LogTransaction>& transactions() const { return transactions_; }
    const LogTransaction* find(uint64_t id, bool stale) const;
    uint64_t dropped() const { return dropped_; }

private:
    std::vector<LogTransaction> transactions_;
    // Key: the 48-bit transaction id, with bit 63 set for stale records.
    std::unordered_map<uint64_t, size_t> index_;
    uint64_t dropped_ = 0;
};

}  // namespace pw
