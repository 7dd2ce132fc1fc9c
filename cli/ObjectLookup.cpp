#include "cli/ObjectLookup.h"

#include <algorithm>
#include <optional>

#include "base/Utf16.h"
#include "cli/CatalogListing.h"
#include "cli/DisplayWidth.h"

namespace pw::cli {
namespace {

// The text of one typed part: "[a]]b]" -> "a]b", "\"a\"\"b\"" -> "a\"b",
// anything else as typed.
std::string partText(const std::string& part) {
    if (part.size() < 2) return part;
    const char open = part.front();
    const char close = open == '[' ? ']' : open == '"' ? '"' : '\0';
    if (close == '\0' || part.back() != close) return part;
    std::string out;
    for (size_t i = 1; i + 1 < part.size(); ++i) {
        if (part[i] == close) {
            if (i + 2 < part.size() && part[i + 1] == close) {
                out.push_back(close);
                ++i;
                continue;
            }
            return part;  // a lone closing character ends the part early: not one quoted part
        }
        out.push_back(part[i]);
    }
    return out;
}

// Every way of reading `typed` as one, two or three parts: the whole as a
// name, and each dot (or pair of dots) as the end of a part.
std::vector<std::vector<std::string>> readings(const std::string& typed) {
    std::vector<size_t> dots;
    for (size_t i = 0; i < typed.size(); ++i)
        if (typed[i] == '.') dots.push_back(i);
    std::vector<std::vector<std::string>> out{{partText(typed)}};
    auto part = [&](size_t from, size_t to) { return typed.substr(from, to - from); };
    for (size_t a = 0; a < dots.size(); ++a) {
        const std::string first = part(0, dots[a]);
        if (first.empty()) continue;
        const std::string rest = typed.substr(dots[a] + 1);
        if (!rest.empty()) out.push_back({partText(first), partText(rest)});
        for (size_t b = a + 1; b < dots.size(); ++b) {
            const std::string middle = part(dots[a] + 1, dots[b]), last = typed.substr(dots[b] + 1);
            if (!middle.empty() && !last.empty()) out.push_back({partText(first), partText(middle), partText(last)});
        }
    }
    return out;
}

// Lower case of the letters whose case the server's case-insensitive
// collations ignore, by block.
uint32_t lowerCase(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1 (× stays)
    if (c >= 0x100 && c <= 0x137) return c | 1;      // Latin Extended-A pairs
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c == 0x386) return 0x3AC;  // Greek
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF)) return c | 1;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // fullwidth Latin
    return c;
}

bool needsBrackets(const std::string& part) {
    if (part.empty()) return true;
    for (char c : part) {
        const auto byte = uint8_t(c);
        if (byte >= 0x80) continue;  // letters of other scripts are typed bare
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
              c == '#' || c == '$'))
            return true;
    }
    return part[0] >= '0' && part[0] <= '9';
}

std::string typedPart(const std::string& part) {
    if (!needsBrackets(part)) return part;
    std::string out = "[";
    for (char c : part) {
        out.push_back(c);
        if (c == ']') out.push_back(']');
    }
    return out + "]";
}

std::vector<NameCandidate> objectCandidates(const Database& database,
                                            const std::vector<const CatalogObject*>& objects) {
    std::vector<NameCandidate> candidates;
    candidates.reserve(objects.size());
    for (const CatalogObject* object : objects)
        candidates.push_back({database.schemaNameOf(*object), {}, object->name});
    return candidates;
}

}  // namespace

std::string foldLetterCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t position = 0; position < utf8.size();) {
        const size_t start = position;
        const uint32_t c = nextCodePoint(utf8, position);
        const uint32_t lower = lowerCase(c);
        if (lower == c) out.append(utf8.substr(start, position - start));  // bytes as they were, even malformed
        else appendUtf8(out, lower);
    }
    return out;
}

std::string typedFormOf(const NameCandidate& candidate) {
    std::string text = typedPart(candidate.schema.empty() ? "dbo" : candidate.schema) + ".";
    if (!candidate.table.empty()) text += typedPart(candidate.table) + ".";
    return text + typedPart(candidate.name);
}

std::vector<size_t> matchNames(const std::vector<NameCandidate>& candidates, const std::string& typed) {
    const std::vector<std::vector<std::string>> typedReadings = readings(typed);
    for (bool exact : {true, false}) {
        auto fold = [&](const std::string& text) { return exact ? text : foldLetterCase(text); };
        std::vector<std::vector<std::string>> folded = typedReadings;
        for (auto& reading : folded)
            for (std::string& part : reading) part = fold(part);
        std::vector<size_t> found;
        std::vector<size_t> withoutSchema;  // matched by a reading that names no schema
        for (size_t i = 0; i < candidates.size(); ++i) {
            const NameCandidate& candidate = candidates[i];
            const std::string schema = fold(candidate.schema), table = fold(candidate.table),
                              name = fold(candidate.name);
            const bool isIndex = !candidate.table.empty();
            bool matched = false, schemaless = false;
            for (const auto& reading : folded) {
                bool hit = false, named = false;
                if (reading.size() == 1) {
                    hit = reading[0] == name;
                } else if (reading.size() == 2) {
                    if (isIndex) hit = reading[0] == table && reading[1] == name;
                    else hit = named = reading[0] == schema && reading[1] == name;
                } else if (isIndex) {
                    hit = named = reading[0] == schema && reading[1] == table && reading[2] == name;
                }
                if (!hit) continue;
                matched = true;
                if (!named) schemaless = true;
            }
            if (!matched) continue;
            found.push_back(i);
            if (schemaless) withoutSchema.push_back(i);
        }
        if (found.empty()) continue;
        if (found.size() > 1 && withoutSchema.size() == found.size()) {
            std::vector<size_t> inDbo;
            for (size_t i : found)
                if (candidates[i].schema == "dbo") inDbo.push_back(i);
            if (inDbo.size() == 1) return inDbo;
        }
        return found;
    }
    return {};
}

std::vector<const CatalogObject*> findObjects(const Database& database, const std::string& typed,
                                              const std::function<bool(const CatalogObject&)>& accept) {
    std::vector<const CatalogObject*> objects;
    for (const CatalogObject& object : database.objects())
        if (accept(object)) objects.push_back(&object);
    std::vector<const CatalogObject*> found;
    for (size_t i : matchNames(objectCandidates(database, objects), typed)) found.push_back(objects[i]);
    return found;
}

ResolvedObject resolveObject(const Database& database, const std::string& typed,
                             const std::function<bool(const CatalogObject&)>& accept, const std::string& what) {
    ResolvedObject resolved;
    const std::vector<const CatalogObject*> found = findObjects(database, typed, accept);
    if (found.size() == 1) {
        resolved.object = found.front();
    } else if (found.empty()) {
        resolved.error = "no " + what + " named '" + typed + "'";
    } else {
        resolved.error = "'" + typed + "' names " + std::to_string(found.size()) + " " + what +
                         "s: " + qualifiedNames(database, found) + "; type one of them";
    }
    return resolved;
}

std::string wrongKindError(const Database& database, const std::string& typed, const std::string& file,
                           const std::string& what, const std::string& resolvedError) {
    const std::vector<const CatalogObject*> others =
        findObjects(database, typed, [](const CatalogObject& object) { return !object.type.empty(); });
    if (others.size() != 1) return resolvedError;
    const CatalogObject& other = *others.front();
    const ObjectKind kind = objectKindOf(other.type);
    const std::string name = typedFormOf({database.schemaNameOf(other), {}, other.name});
    auto article = [](const std::string& noun) {
        return std::string(noun.find_first_of("aeiou") == 0 ? "an " : "a ") + noun;
    };
    std::string text = "'" + typed + "' is " + article(kind.name) + ", not " + article(what);
    if (other.type == "V ") text += " (a view stores no rows of its own)";
    if (other.parentObjectId > 0)
        if (const CatalogObject* parent = database.objectById(other.parentObjectId))
            text += " (of " + typedFormOf({database.schemaNameOf(*parent), {}, parent->name}) + ")";
    if (!hasScript(other.type)) return text;
    return text + "; its definition: pagewright-cli definition " + shellWord(file) + " " + shellWord(name);
}

std::string qualifiedNames(const Database& database, const std::vector<const CatalogObject*>& objects) {
    std::vector<std::string> names;
    names.reserve(objects.size());
    for (const CatalogObject* object : objects)
        names.push_back(typedFormOf({database.schemaNameOf(*object), {}, object->name}));
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string shellWord(const std::string& text) {
    bool plain = !text.empty();
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '/' || c == '-' || c == ':' || c == '@' || c == '+' || c == ',' || uint8_t(c) >= 0x80))
            plain = false;
    if (plain) return text;
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out.push_back(c);
    }
    return out + "'";
}

}  // namespace pw::cli
