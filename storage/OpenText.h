#pragma once
// The messages of opening a database file, exactly as the user sees them:
// the status texts of the probe and the mapping pass, and the headlines of
// a failed open.

#include <string>

namespace pw::openText {

constexpr const char* kCannotOpen = "File cannot be open...........";
constexpr const char* kNotValid = "Wheteher File is not valid mdf file or file is highly corrupted...........";
constexpr const char* kChecking = "Checking for file corruption ...........";
constexpr const char* kCheckingDone = "Checking for file corruption is done...........";
constexpr const char* kMapping = "Mapping Database Objects...........";
constexpr const char* kMappingDone = "Mapping of Database Objects has been done ......................";
// A failed open's message: the headline (kCannotOpen or kNotValid), then on
// the next line what the file is and why it cannot be read.
std::string withReason(const char* headline, const std::string& reason);

}  // namespace pw::openText
