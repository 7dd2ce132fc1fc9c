#include "cli/ObjectLookup.h"

#include <algorithm>
#include <optional>

namespace pw::cli {
namespace {

struct TypedName {
    std::optional<std::string> schema;
    std::string name;
};

// "[a]]b]" -> "a]b" when `text` is one bracketed part; nothing otherwise.
std::optional<std::string> unbracketed(const std::string& text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == ']') {
            if (i + 2 < text.size() && text[i + 1] == ']') {
                out.push_back(']');
                ++i;
                continue;
            }
            return std::nullopt;  // a lone "]" ends the part early
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string partText(const std::string& part) { return unbracketed(part).value_or(part); }

// Every way of reading `typed`: the whole as a name, and each "." as the
// end of a schema name.
std::vector<TypedName> readings(const std::string& typed) {
    std::vector<TypedName> out{{std::nullopt, partText(typed)}};
    for (size_t dot = typed.find('.'); dot != std::string::npos; dot = typed.find('.', dot + 1)) {
        const std::string schema = typed.substr(0, dot), name = typed.substr(dot + 1);
        if (!schema.empty() && !name.empty()) out.push_back({partText(schema), partText(name)});
    }
    return out;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

std::vector<const CatalogObject*> findObjects(const Database& database, const std::string& typed,
                                              const std::function<bool(const CatalogObject&)>& accept) {
    const std::vector<TypedName> names = readings(typed);
    for (bool exact : {true, false}) {
        auto same = [&](const std::string& a, const std::string& b) {
            return exact ? a == b : equalIgnoringAsciiCase(a, b);
        };
        std::vector<const CatalogObject*> found;
        for (const CatalogObject& object : database.objects()) {
            if (!accept(object)) continue;
            const bool matches = std::any_of(names.begin(), names.end(), [&](const TypedName& reading) {
                return same(object.name, reading.name) &&
                       (!reading.schema || same(database.schemaNameOf(object), *reading.schema));
            });
            if (matches) found.push_back(&object);
        }
        if (!found.empty()) return found;
    }
    return {};
}

ResolvedObject resolveObject(const Database& database, const std::string& typed,
                             const std::function<bool(const CatalogObject&)>& accept, const std::string& what) {
    ResolvedObject resolved;
    std::vector<const CatalogObject*> found = findObjects(database, typed, accept);
    if (found.size() > 1) {
        std::vector<const CatalogObject*> inDbo;
        for (const CatalogObject* object : found)
            if (database.schemaNameOf(*object) == "dbo" && object->name == partText(typed)) inDbo.push_back(object);
        if (inDbo.size() == 1) found = inDbo;
    }
    if (found.size() == 1) {
        resolved.object = found.front();
    } else if (found.empty()) {
        resolved.error = "no " + what + " named '" + typed + "'";
    } else {
        resolved.error = "'" + typed + "' names " + std::to_string(found.size()) + " " + what + "s: " +
                         qualifiedNames(database, found) + "; give the schema";
    }
    return resolved;
}

std::string qualifiedNames(const Database& database, const std::vector<const CatalogObject*>& objects) {
    std::string text;
    for (const CatalogObject* object : objects) text += (text.empty() ? "" : ", ") + database.qualifiedNameOf(*object);
    return text;
}

}  // namespace pw::cli
