// What a server target does when the server cannot be used or fails
// mid-load: the message, the exit code (1), and what the server holds
// afterwards (a failed table rolled back, the tables before it loaded, no
// table replaced without --force, no password shown).

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/TestSupport.h"
#include "tests/servers/ServerInstances.h"

namespace pw {
namespace {

using namespace std::chrono_literals;

// The demo database (five tables, Payments holding `rows` rows), written once per size.
std::string demoFile(uint64_t rows) {
    static test::TempDir dir;
    const std::filesystem::path file = dir.file("demo" + std::to_string(rows) + ".mdf");
    if (!std::filesystem::exists(file)) {
        const test::CommandResult made =
            test::runCommand("'" + std::string(PW_BINARY_DIR) + "/pagewright-demo-writer' --rows " +
                             std::to_string(rows) + " '" + file.string() + "'");
        EXPECT_EQ(made.exitCode, 0) << made.err;
    }
    return file.string();
}

test::CommandResult exportTo(const std::string& target, const std::string& address, const std::string& extra,
                             uint64_t rows = 1000) {
    return test::runCommand(test::cliCommand() + " export '" + demoFile(rows) + "' --to " + target + " --out '" +
                            address + "' " + extra);
}

struct ConnectionCase {
    const char* what;
    std::string address;
    const char* message;  // in stderr
    const char* secret;   // never shown ("" for none)
};

void expectRefused(const std::string& target, const ConnectionCase& c) {
    SCOPED_TRACE(c.what);
    const test::CommandResult result = exportTo(target, c.address, "--schema-prefix ro_");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (*c.secret) {
        EXPECT_EQ(result.err.find(c.secret), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find(c.secret), std::string::npos) << result.out;
    }
    // Nothing was loaded: every table is named as not written.
    EXPECT_NE(result.out.find("not written dbo.Customers"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("loaded "), std::string::npos) << result.out;
}

TEST(ServerFaults, PostgresRefusals) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.pgError);
    const ConnectionCase cases[] = {
        {"unreachable", "postgresql://postgres@127.0.0.1:1/pw", "cannot connect to PostgreSQL", ""},
        {"authentication refused", servers.pgTcpAddress("postgres", "s3cret-pw", "pw"),
         "password authentication failed", "s3cret-pw"},
        {"database missing", servers.pgAddress("postgres", "no_such_db"), "database \"no_such_db\" does not exist", ""},
        {"read-only user", servers.pgAddress("reader") + "&options=-csearch_path%3D", "permission denied", ""},
    };
    for (const ConnectionCase& c : cases) expectRefused("postgresql", c);
    // The read-only user created nothing.
    EXPECT_EQ(test::pgValue(servers, "SELECT count(*) FROM pg_namespace WHERE nspname = 'ro_dbo'"), "0");
}

TEST(ServerFaults, MariaDbRefusals) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.myError);
    const ConnectionCase cases[] = {
        {"unreachable", "mariadb://root@127.0.0.1:1/pw", "cannot connect to MariaDB", ""},
        {"authentication refused", servers.myAddress("reader", "s3cret-pw"), "Access denied", "s3cret-pw"},
        {"database missing", servers.myAddress("", "", "no_such_db"), "Unknown database", ""},
        {"read-only user", servers.myAddress("reader", "reader"), "CREATE command denied", ""},
    };
    for (const ConnectionCase& c : cases) expectRefused("mariadb", c);
    EXPECT_EQ(test::myValue(servers,
                            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'pw' AND "
                            "TABLE_NAME LIKE 'ro\\_%'"),
              "0");
}

// An existing table is refused without --force; --force replaces the
// tables being written and leaves the others alone.
void existingTable(const std::string& target, const std::string& address, const std::string& prefix,
                   const std::function<std::string(const std::string&)>& value, const std::string& customers,
                   const std::string& bystander) {
    ASSERT_EQ(value("CREATE TABLE " + bystander + " (keep integer)"), "");
    const std::string options = "--schema-prefix " + prefix;
    test::CommandResult first = exportTo(target, address, options);
    ASSERT_EQ(first.exitCode, 0) << first.err;  // the demo reads without damage
    const std::string loaded = value("SELECT count(*) FROM " + customers);
    ASSERT_NE(loaded, "0");
    // A mark the first load did not make: kept by a refused load, gone after --force.
    ASSERT_EQ(value("ALTER TABLE " + customers + " ADD COLUMN mark integer"), "");
    test::CommandResult second = exportTo(target, address, options);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("exists; not overwritten (--force replaces it)"), std::string::npos) << second.err;
    EXPECT_EQ(value("SELECT count(mark) FROM " + customers), "0");  // untouched
    test::CommandResult forced = exportTo(target, address, options + " --force");
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(value("SELECT count(*) FROM " + customers), loaded);
    EXPECT_EQ(value("SELECT count(mark) FROM " + customers).rfind("ERROR", 0), 0u);
    EXPECT_EQ(value("SELECT count(*) FROM " + bystander), "0");  // still there, not replaced
}

TEST(ServerFaults, PostgresExistingTable) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.pgError);
    test::pgValue(servers,
                  "SET client_min_messages = warning; CREATE SCHEMA IF NOT EXISTS ex_dbo; DROP TABLE IF EXISTS "
                  "ex_dbo.\"Customers\", "
                  "ex_dbo.\"Products\", ex_dbo.\"Orders\", ex_dbo.\"Payments\", ex_dbo.\"Documents\", "
                  "ex_dbo.bystander CASCADE");
    existingTable(
        "postgresql", servers.pgAddress(), "ex_",
        [&](const std::string& sql) {
            const auto rows = test::pgQuery(servers, sql);
            return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
        },
        "ex_dbo.\"Customers\"", "ex_dbo.bystander");
}

TEST(ServerFaults, MariaDbExistingTable) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.myError);
    test::myValue(servers,
                  "DROP TABLE IF EXISTS ex_Customers, ex_Products, ex_Orders, ex_Payments, ex_Documents, "
                  "ex_bystander");
    existingTable(
        "mariadb", servers.myAddress(), "ex_",
        [&](const std::string& sql) {
            const auto rows = test::myQuery(servers, sql);
            return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
        },
        "ex_Customers", "ex_bystander");
}

// The connection is killed while Payments loads: its transaction is rolled
// back (no such table afterwards), the tables before it stay loaded and
// are reported so, the rest is reported as not written.
void killedMidLoad(const std::string& target, const std::string& address, const std::function<bool()>& killLoad,
                   const std::function<std::string(const std::string&)>& count, const std::string& payments,
                   const std::string& orders) {
    constexpr uint64_t kRows = 400000;
    demoFile(kRows);
    auto running = std::async(std::launch::async,
                              [&] { return exportTo(target, address, "--force --schema-prefix kill_", kRows); });
    bool killed = false;
    for (int i = 0; i < 6000 && !killed; ++i) {
        if (running.wait_for(10ms) == std::future_status::ready) break;
        killed = killLoad();
    }
    const test::CommandResult result = running.get();
    ASSERT_TRUE(killed) << "the load ended before it could be killed: " << result.err;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Payments not loaded (rolled back)"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("loaded      dbo.Orders (3000 rows, checked)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("not written dbo.Payments"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("not written dbo.Documents"), std::string::npos) << result.out;
    EXPECT_EQ(count(orders), "3000");
    EXPECT_EQ(count(payments), "missing");
}

TEST(ServerFaults, PostgresConnectionKilledMidLoad) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.pgError);
    killedMidLoad(
        "postgresql", servers.pgAddress(),
        [&] {
            return test::pgValue(servers,
                                 "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE query "
                                 "LIKE 'COPY \"kill_dbo\".\"Payments\"%' AND pid <> pg_backend_pid()") == "1";
        },
        [&](const std::string& table) {
            if (test::pgValue(servers, "SELECT to_regclass('kill_dbo.\"" + table + "\"') IS NULL") == "t")
                return std::string("missing");
            return test::pgValue(servers, "SELECT count(*) FROM kill_dbo.\"" + table + "\"");
        },
        "Payments", "Orders");
}

TEST(ServerFaults, MariaDbConnectionKilledMidLoad) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.myError);
    killedMidLoad(
        "mariadb", servers.myAddress(),
        [&] {
            const std::string id = test::myValue(servers,
                                                 "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO "
                                                 "LIKE 'INSERT INTO `kill_Payments`%' LIMIT 1");
            return !id.empty() && test::myValue(servers, "KILL " + id).empty();
        },
        [&](const std::string& table) {
            if (test::myValue(servers,
                              "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'pw' AND "
                              "TABLE_NAME = 'kill_" +
                                  table + "'") == "0")
                return std::string("missing");
            return test::myValue(servers, "SELECT COUNT(*) FROM `kill_" + table + "`");
        },
        "Payments", "Orders");
}

}  // namespace
}  // namespace pw
