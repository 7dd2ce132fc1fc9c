#include "tests/servers/ServerInstances.h"

#include <libpq-fe.h>
#include <mysql.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace pw::test {
namespace {

const std::string kScripts = std::string(PW_SOURCE_DIR) + "/tests/servers/";

// Servers this program started itself: stopped when it ends.
struct OwnServers {
    std::string dir;
    ~OwnServers() {
        if (!dir.empty()) std::system(("'" + kScripts + "stop-servers.sh' '" + dir + "'").c_str());
    }
};

ServerInstances readInstances(const std::string& dir) {
    std::map<std::string, std::string> values;
    std::ifstream in(dir + "/servers.txt");
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    ServerInstances servers;
    servers.pgSocketDir = values["pg_socket_dir"];
    servers.pgPort = values["pg_port"];
    servers.pgError = servers.pgSocketDir.empty()
                          ? (values.count("pg_error") ? values["pg_error"] : "PostgreSQL was not started")
                          : "";
    servers.mySocket = values["my_socket"];
    servers.myUser = values["my_user"];
    servers.myError =
        servers.mySocket.empty() ? (values.count("my_error") ? values["my_error"] : "MariaDB was not started") : "";
    return servers;
}

}  // namespace

std::string ServerInstances::pgAddress(const std::string& user, const std::string& database) const {
    return "postgresql://" + user + "@/" + database + "?host=" + pgSocketDir + "&port=" + pgPort;
}

std::string ServerInstances::pgTcpAddress(const std::string& user, const std::string& password,
                                          const std::string& database) const {
    return "postgresql://" + user + ":" + password + "@127.0.0.1:" + pgPort + "/" + database;
}

std::string ServerInstances::myAddress(const std::string& user, const std::string& password,
                                       const std::string& database) const {
    return "mariadb://" + (user.empty() ? myUser : user) + (password.empty() ? "" : ":" + password) + "@localhost/" +
           database + "?socket=" + mySocket;
}

const ServerInstances& serverInstances() {
    static OwnServers own;
    static const ServerInstances servers = [] {
        if (const char* dir = std::getenv("PW_SERVERS_DIR");
            dir && std::filesystem::exists(std::string(dir) + "/servers.txt"))
            return readInstances(dir);
        own.dir = (std::filesystem::temp_directory_path() / ("pw-servers-" + std::to_string(getpid()))).string();
        std::system(("'" + kScripts + "start-servers.sh' '" + own.dir + "'").c_str());
        return readInstances(own.dir);
    }();
    return servers;
}

std::vector<std::vector<std::string>> pgQuery(const ServerInstances& servers, const std::string& sql) {
    PGconn* connection = PQconnectdb(servers.pgAddress().c_str());
    std::vector<std::vector<std::string>> rows;
    if (PQstatus(connection) != CONNECTION_OK) {
        rows.push_back({std::string("ERROR: ") + PQerrorMessage(connection)});
        PQfinish(connection);
        return rows;
    }
    PGresult* result = PQexec(connection, ("SET TimeZone = 'UTC'; SET DateStyle = 'ISO, YMD'; " + sql).c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK) {
        rows.push_back({std::string("ERROR: ") + PQerrorMessage(connection)});
    } else {
        for (int r = 0; r < PQntuples(result); ++r) {
            std::vector<std::string> row;
            for (int f = 0; f < PQnfields(result); ++f)
                row.push_back(PQgetisnull(result, r, f) ? kNull : PQgetvalue(result, r, f));
            rows.push_back(row);
        }
    }
    PQclear(result);
    PQfinish(connection);
    return rows;
}

std::vector<std::vector<std::string>> myQuery(const ServerInstances& servers, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    MYSQL* connection = mysql_init(nullptr);
    mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(connection, nullptr, servers.myUser.c_str(), nullptr, "pw", 0, servers.mySocket.c_str(),
                            0)) {
        rows.push_back({std::string("ERROR: ") + mysql_error(connection)});
        mysql_close(connection);
        return rows;
    }
    mysql_query(connection, "SET time_zone = '+00:00'");
    if (mysql_real_query(connection, sql.data(), sql.size()) != 0) {
        rows.push_back({std::string("ERROR: ") + mysql_error(connection)});
    } else if (MYSQL_RES* result = mysql_store_result(connection)) {
        const unsigned fields = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            unsigned long* lengths = mysql_fetch_lengths(result);
            std::vector<std::string> values;
            for (unsigned f = 0; f < fields; ++f)
                values.push_back(row[f] ? std::string(row[f], lengths[f]) : std::string(kNull));
            rows.push_back(values);
        }
        mysql_free_result(result);
    }
    mysql_close(connection);
    return rows;
}

std::string pgValue(const ServerInstances& servers, const std::string& sql) {
    const auto rows = pgQuery(servers, sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

std::string myValue(const ServerInstances& servers, const std::string& sql) {
    const auto rows = myQuery(servers, sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

}  // namespace pw::test
