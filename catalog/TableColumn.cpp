#include "catalog/TableColumn.h"

namespace pw {

std::string ColumnSchema::declaredType() const {
    std::string_view name = aliasTypeName.empty() ? systemTypeName(systemTypeId, userTypeId) : aliasTypeName;
    if (!aliasTypeName.empty()) return std::string(name);  // an alias type carries its length itself
    return declaredTypeText(typeCode, name, maxLength, precision, scale);
}

}  // namespace pw
