#pragma once
// The read-back check of a table loaded into a server: while rows are
// sent, the row count and per column the count of non-NULL values and
// their exact sum (integers, decimal, money, bit) or total length in bytes
// (text, binary) are kept; after the load the server is asked for the
// same figures (checkQuery) and the two are compared. A difference means
// the server holds something else than was sent.

#include <cstdint>
#include <string>
#include <vector>

#include "export/ServerColumns.h"

namespace pw {

class ServerLoadCheck {
public:
    void reset(const std::vector<ServerColumn>& columns);
    // A companion column added during the load (NULL in the rows before).
    void addColumn(const ServerColumn& column);
    void addRow() { ++rows_; }
    void add(size_t column, const ServerColumn& server, const Value& value, const ServerCell& cell);
    uint64_t rows() const { return rows_; }

    // SELECT of the figures from `qualifiedTable`, columns quoted by
    // `quote`.
    std::string checkQuery(ServerKind kind, const std::string& qualifiedTable,
                           std::string (*quote)(const std::string&)) const;
    // The figures the query must give, as text (NULL as ""); a sum that
    // overflowed 128 bits is not compared ("*").
    std::vector<std::string> expected() const;
    // "" when `got` (the query's one row) matches; else what differs.
    std::string compare(const std::vector<std::string>& got) const;

private:
    struct Tally {
        ServerColumn column;
        uint64_t count = 0;
        __int128 sum = 0;
        bool sumLost = false;  // overflowed, or values at another scale
        uint64_t length = 0;
    };
    std::vector<Tally> tallies_;
    uint64_t rows_ = 0;
};

}  // namespace pw
