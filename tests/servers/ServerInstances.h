#pragma once
// The throwaway PostgreSQL and MariaDB instances of a test run (see
// start-servers.sh): started by the CTest fixture (PW_SERVERS_DIR names
// their folder) or, when the test program runs alone, by the program
// itself for its lifetime. Queries return values as text, NULL as kNull.

#include <optional>
#include <string>
#include <vector>

namespace pw::test {

constexpr const char* kNull = "<NULL>";

struct ServerInstances {
    std::string pgSocketDir;
    std::string pgPort;
    std::string pgError;  // why PostgreSQL is not available
    std::string mySocket;
    std::string myUser;
    std::string myError;

    // postgresql://USER@/DB?host=…&port=… (the local socket).
    std::string pgAddress(const std::string& user = "postgres", const std::string& database = "pw") const;
    // postgresql://USER:PASSWORD@127.0.0.1:PORT/DB (the loopback port).
    std::string pgTcpAddress(const std::string& user, const std::string& password, const std::string& database) const;
    std::string myAddress(const std::string& user = "", const std::string& password = "",
                          const std::string& database = "pw") const;
};

// The instances, started on first use when no fixture started them.
const ServerInstances& serverInstances();

// Rows of a query, each value as text (kNull for NULL); a failed query
// gives one row holding "ERROR: message".
std::vector<std::vector<std::string>> pgQuery(const ServerInstances& servers, const std::string& sql);
std::vector<std::vector<std::string>> myQuery(const ServerInstances& servers, const std::string& sql);
// The first value of the first row ("" when none).
std::string pgValue(const ServerInstances& servers, const std::string& sql);
std::string myValue(const ServerInstances& servers, const std::string& sql);

}  // namespace pw::test

// Skips the test (fails it in CI) when the server is not running.
#define PW_REQUIRE_SERVER(error)                                                                         \
    do {                                                                                                 \
        if (!(error).empty()) {                                                                          \
            if (std::getenv("CI")) FAIL() << (error);                                                    \
            GTEST_SKIP() << (error) << "; tools/install-deps.sh installs postgresql and mariadb-server"; \
        }                                                                                                \
    } while (0)
