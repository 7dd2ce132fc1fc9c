#pragma once
// Where a server target lives, as the user writes it on the command line:
//   postgresql://user@host:port/db?...  or any libpq connection string
//     (host=… dbname=…), handed to libpq as it is;
//   mariadb://user[:password]@host[:port]/db[?socket=/path]  parsed here
//     (percent-escapes decoded; "localhost" without a port, or a socket,
//     connects through the local socket).
// A password never appears in what is shown: redactedAddress drops it.

#include <optional>
#include <string>

namespace pw {

struct MariaDbAddress {
    std::string user;
    std::optional<std::string> password;  // absent: the option files' ([client]) or none
    std::string host;
    unsigned port = 0;  // 0: the default
    std::string database;
    std::string socket;
};

// The parts of a mariadb:// (or mysql://) address; nullopt with `error`
// set when it is not one.
std::optional<MariaDbAddress> parseMariaDbAddress(const std::string& text, std::string& error);

// `address` without its password (URI user info or a password=… pair).
std::string redactedAddress(const std::string& address);

// Whether `text` names a MariaDB target by its scheme.
bool isMariaDbAddress(const std::string& text);

}  // namespace pw
