#pragma once
// One index of a SQL Server 2000 table as sysindexes (object id 2) describes
// it: its name, its status bits as that table keeps them and the columns of
// its own key, in key order.

#include <cstdint>
#include <string>
#include <vector>

namespace pw {

// sysindexes.status bits.
namespace legacyIndexStatus {
constexpr int32_t kUnique = 0x02;
constexpr int32_t kClustered = 0x10;
constexpr int32_t kHypothetical = 0x20;
constexpr int32_t kStatistics = 0x40;
constexpr int32_t kPrimaryKey = 0x800;
constexpr int32_t kUniqueConstraint = 0x1000;
constexpr int32_t kAutoStatistics = 0x800000;
}  // namespace legacyIndexStatus

struct LegacyIndexDefinition {
    int32_t objectId = -1;
    int16_t indexId = -1;
    int32_t status = 0;
    std::string name;
    std::vector<int16_t> keyColumnIds;
};

}  // namespace pw
