#include "export/ExportNames.h"

namespace pw {
namespace {

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

bool isUsableName(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }

std::string safeFileName(const std::string& name) {
    static constexpr std::string_view kUnsafe = "/\\:*?\"<>|";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name)
        out.push_back(c < 0x20 || kUnsafe.find(char(c)) != std::string_view::npos ? '_' : char(c));
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

std::string scriptBaseName(const std::string& databaseName) {
    std::string name = databaseName;
    if (name.find_first_of("\\/:") != std::string::npos) {
        name = name.substr(name.find_last_of("\\/:") + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    }
    return name.empty() ? "RepairDataBase" : name;
}

void NameRegistry::reserve(std::string_view name) { taken_.insert(folded(name)); }

bool NameRegistry::taken(std::string_view name) const { return taken_.count(folded(name)) != 0; }

std::string NameRegistry::claim(const std::string& name) {
    std::string candidate = name;
    for (int suffix = 2; taken(candidate); ++suffix) candidate = name + "_" + std::to_string(suffix);
    reserve(candidate);
    return candidate;
}

}  // namespace pw
