#pragma once
// Names the export writes: file names, and the rule that keeps table,
// schema and column names usable by every target.

#include <set>
#include <string>
#include <string_view>

namespace pw {

// A name every target can hold: not empty and without U+0000 (a file
// system, a SQLite statement and a script all end a name there).
bool isUsableName(std::string_view name);

// A file name made safe from a table or database name: control characters
// and / \ : * ? " < > | become '_'; "", "." and ".." get a leading '_'.
std::string safeFileName(const std::string& name);

// The base name of the script file for a database: its name, or for names
// that are file paths (detached LocalDB files) their last part without the
// extension; "RepairDataBase" when nothing is left.
std::string scriptBaseName(const std::string& databaseName);

// Names handed out once each, compared without ASCII letter case (SQLite
// and case-insensitive file systems do not tell "Orders" from "ORDERS").
class NameRegistry {
public:
    // Marks `name` as taken.
    void reserve(std::string_view name);
    bool taken(std::string_view name) const;
    // `name` when it is free, else the first free of name_2, name_3 …;
    // the result is taken.
    std::string claim(const std::string& name);

private:
    std::set<std::string> taken_;
};

}  // namespace pw
