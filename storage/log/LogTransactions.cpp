#include "storage/log/LogTransactions.h"

namespace pw {

namespace {
uint64_t keyOf(uint64_t id, bool stale) { return id | (stale ? uint64_t(1) << 63 : 0); }
}  // namespace

void LogTransactionTable::add(const LogRecord& record) {
    if (record.transactionId == 0) return;
    const uint64_t key = keyOf(record.transactionId, record.stale);
    auto found = index_.find(key);
    if (found == index_.end()) {
        if (transactions_.size() >= kMaxTransactions) {
            ++dropped_;
            return;
        }
        found = index_.emplace(key, transactions_.size()).first;
        LogTransaction transaction;
        transaction.id = record.transactionId;
        transaction.stale = record.stale;
        transactions_.push_back(transaction);
    }
    LogTransaction& transaction = transactions_[found->second];
    ++transaction.records;
    if (isRowOperation(record.operation)) ++transaction.rowOperations;
    if (record.operation == uint8_t(LogOperation::BeginTransaction)) {
        transaction.begun = true;
        transaction.beginLsn = record.lsn;
        transaction.beginTime = record.time;
        transaction.name = record.name;
        transaction.userSid = record.userSid;
    } else if (record.operation == uint8_t(LogOperation::CommitTransaction)) {
        transaction.committed = true;
        transaction.commitLsn = record.lsn;
        transaction.commitTime = record.time;
    }
}

const LogTransaction* LogTransactionTable::find(uint64_t id, bool stale) const {
    auto found = index_.find(keyOf(id, stale));
    return found == index_.end() ? nullptr : &transactions_[found->second];
}

}  // namespace pw
