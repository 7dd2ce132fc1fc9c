#pragma once
// Resolves an object name the user typed to catalog objects. Accepted
// forms: "name", "schema.name", and either part in brackets
// ("[Order Details]", "[sales].[Orders]", "]" doubled inside). Names match
// exactly; when nothing matches exactly, without regard to ASCII letter
// case. A name that several objects carry (tables of two schemas) gives
// them all: the caller asks for the schema.

#include <functional>
#include <string>
#include <vector>

#include "catalog/Database.h"

namespace pw::cli {

std::vector<const CatalogObject*> findObjects(const Database& database, const std::string& typed,
                                              const std::function<bool(const CatalogObject&)>& accept);

// One object for a typed name: the only match, or among several the one
// of dbo when the name was typed without a schema (as the server resolves
// it). Otherwise null with `error` set ("no table named 'X'", "'Orders'
// names 2 tables: sales.Orders, hr.Orders; give the schema").
struct ResolvedObject {
    const CatalogObject* object = nullptr;
    std::string error;
};
ResolvedObject resolveObject(const Database& database, const std::string& typed,
                             const std::function<bool(const CatalogObject&)>& accept, const std::string& what);

// "sales.Orders, dbo.Orders": the objects as the user may type them.
std::string qualifiedNames(const Database& database, const std::vector<const CatalogObject*>& objects);

}  // namespace pw::cli
