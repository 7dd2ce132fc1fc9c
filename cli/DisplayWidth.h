#pragma once
// Text as a terminal lays it out: the columns a UTF-8 text takes (East
// Asian wide and fullwidth characters take two, combining marks and
// zero-width characters none, every other character one), and padding to
// a number of columns, so that the text tables of `schema`, `tables`,
// `files` and `export` line up whatever script the names are in.

#include <cstdint>
#include <string>
#include <string_view>

namespace pw::cli {

// The next code point of `text` at `position`, which moves past it; a byte
// that starts no well-formed sequence is U+FFFD and moves one byte.
uint32_t nextCodePoint(std::string_view text, size_t& position);

// Columns one code point takes: 0, 1 or 2.
int codePointWidth(uint32_t codePoint);
// Columns `text` takes.
size_t displayWidth(std::string_view text);

// `text` followed by blanks up to `width` columns (nothing added when it is
// as wide or wider).
std::string padRight(std::string_view text, size_t width);
// Blanks up to `width` columns, then `text`.
std::string padLeft(std::string_view text, size_t width);

}  // namespace pw::cli
