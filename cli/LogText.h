#pragma once
// Text of the log verb's fields: times (the server's clock, and UTC where
// the source records the offset) and tsv fields.

#include <string>

#include "storage/log/LogRecord.h"
#include "storage/log/LogSource.h"

namespace pw::cli {

// A tsv field escaped as the rows verb escapes it.
std::string tsvText(const std::string& text);
// "2014-05-05 13:25:19.273"; empty when the time was not read.
std::string timeText(const LogTime& time);
// The time moved to UTC by the offset `result` records; empty when it
// records none.
std::string utcText(const LogTime& time, const LogWalkResult& result);

}  // namespace pw::cli
