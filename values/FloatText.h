#pragma once
// float and real: the shortest text that reads back to the same value.

#include <string>

namespace pw {

void appendDoubleText(std::string& out, double value);
// A real is a 32-bit float: its shortest text is taken at single precision.
void appendFloatText(std::string& out, float value);
// The same texts at `p` (room for 64 bytes); each returns its end.
char* putDoubleText(char* p, double value);
char* putFloatText(char* p, float value);

}  // namespace pw
