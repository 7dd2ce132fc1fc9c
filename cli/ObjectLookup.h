#pragma once
// Resolves a name the user typed to the catalog's objects (and to indexes,
// which the catalog names per table). Accepted forms:
//   name · schema.name · table.index · schema.table.index
// where each part may be bare, in brackets ("[Order Details]", "]" doubled
// inside) or in double quotes ("\"Order Details\"", '"' doubled inside). A
// dot inside brackets or quotes is part of the name; a bare name holding
// dots is tried whole too.
//
// Names match exactly; when nothing matches exactly, without regard to
// letter case (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// fullwidth Latin letters), as the server's case-insensitive collations
// compare them. When several objects match and the name was typed without
// a schema, the one in dbo is taken (as the server resolves it); any other
// ambiguity is an error that lists the candidates.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/Database.h"

namespace pw::cli {

// A name the user may type for one thing.
struct NameCandidate {
    std::string schema;
    std::string table;  // an index's table; empty for a catalog object
    std::string name;
};

// The candidates `typed` names (indexes into `candidates`): those that
// match exactly when any does, else those that match without regard to
// letter case; with several and no schema typed, those of dbo when that
// leaves one.
std::vector<size_t> matchNames(const std::vector<NameCandidate>& candidates, const std::string& typed);

// "Order Details" and "order details" fold to the same text.
std::string foldLetterCase(std::string_view utf8);

// "dbo.Orders", "sales.Orders", "dbo.Orders.CustomerID": a candidate as
// messages name it, in a form the user may type back.
std::string typedFormOf(const NameCandidate& candidate);

// The catalog objects `accept` lets through, matched as above.
std::vector<const CatalogObject*> findObjects(const Database& database, const std::string& typed,
                                              const std::function<bool(const CatalogObject&)>& accept);

// One object for a typed name, or null with `error` set ("no table named
// 'X'", "'orders' names 2 tables: dbo.Orders, dbo.ORDERS; type one of
// them").
struct ResolvedObject {
    const CatalogObject* object = nullptr;
    std::string error;
};
ResolvedObject resolveObject(const Database& database, const std::string& typed,
                             const std::function<bool(const CatalogObject&)>& accept, const std::string& what);

// The error for a typed name that names no `what` (a table …): when it
// names another object, what that object is and where to go instead
// ("'Invoices' is a view, not a table (a view stores no rows of its own);
// its definition: pagewright-cli definition FILE dbo.Invoices"); else
// `resolvedError`.
std::string wrongKindError(const Database& database, const std::string& typed, const std::string& file,
                           const std::string& what, const std::string& resolvedError);

// "dbo.Orders, sales.Orders": the objects as the user may type them, sorted.
std::string qualifiedNames(const Database& database, const std::vector<const CatalogObject*>& objects);

// `text` quoted for a POSIX shell when it needs it ('Order Details').
std::string shellWord(const std::string& text);

}  // namespace pw::cli
