#include "export/ServerAddress.h"

#include <charconv>

namespace pw {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; false when one is malformed.
bool percentDecoded(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (text.size() - i < 3 || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0) return false;
        out.push_back(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
        i += 2;
    }
    return true;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool isMariaDbAddress(const std::string& text) {
    return startsWith(text, "mariadb://") || startsWith(text, "mysql://");
}

std::optional<MariaDbAddress> parseMariaDbAddress(const std::string& text, std::string& error) {
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos || !isMariaDbAddress(text)) {
        error = "not a mariadb:// address";
        return std::nullopt;
    }
    std::string rest = text.substr(schemeEnd + 3);
    std::string query;
    if (const size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.resize(q);
    }
    MariaDbAddress address;
    std::string hostPart = rest, path;
    if (const size_t slash = rest.find('/'); slash != std::string::npos) {
        hostPart = rest.substr(0, slash);
        path = rest.substr(slash + 1);
    }
    if (const size_t at = hostPart.rfind('@'); at != std::string::npos) {
        const std::string userInfo = hostPart.substr(0, at);
        hostPart = hostPart.substr(at + 1);
        const size_t colon = userInfo.find(':');
        if (!percentDecoded(userInfo.substr(0, colon), address.user)) {
            error = "a malformed %-escape in the user name";
            return std::nullopt;
        }
        if (colon != std::string::npos) {
            std::string password;
            if (!percentDecoded(userInfo.substr(colon + 1), password)) {
                error = "a malformed %-escape in the password";
                return std::nullopt;
            }
            address.password = password;
        }
    }
    if (const size_t colon = hostPart.rfind(':'); colon != std::string::npos) {
        const std::string port = hostPart.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
            error = "the port '" + port + "' is not a number from 1 to 65535";
            return std::nullopt;
        }
        address.port = value;
        hostPart.resize(colon);
    }
    if (!percentDecoded(hostPart, address.host) || !percentDecoded(path, address.database)) {
        error = "a malformed %-escape in the host or database";
        return std::nullopt;
    }
    if (address.database.empty()) {
        error = "no database named (mariadb://user@host/DATABASE)";
        return std::nullopt;
    }
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        std::string value;
        if (equals == std::string::npos || !percentDecoded(pair.substr(equals + 1), value)) {
            error = "the option '" + key + "' has no value";
            return std::nullopt;
        }
        if (key == "socket" || key == "unix_socket") address.socket = value;
        else {
            error = "unknown option '" + key + "' (socket=PATH is known)";
            return std::nullopt;
        }
        start = end + 1;
    }
    return address;
}

std::string redactedAddress(const std::string& address) {
    const size_t schemeEnd = address.find("://");
    if (schemeEnd != std::string::npos) {
        std::string out = address;
        const size_t authority = schemeEnd + 3;
        const size_t end = out.find_first_of("/?", authority);
        const size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at >= authority) {
            const size_t colon = out.find(':', authority);
            if (colon != std::string::npos && colon < at) out.erase(colon, at - colon);
        }
        // password=… in the query part
        for (size_t p = out.find("password=", authority); p != std::string::npos; p = out.find("password=", p + 1)) {
            const size_t valueEnd = out.find('&', p);
            out.erase(p, (valueEnd == std::string::npos ? out.size() : valueEnd) - p);
        }
        return out;
    }
    // key=value pairs: the password pair is left out (a quoted value may
    // hold blanks).
    std::string out;
    size_t i = 0;
    while (i < address.size()) {
        while (i < address.size() && address[i] == ' ') ++i;
        size_t j = i;
        bool quoted = false;
        while (j < address.size() && (quoted || address[j] != ' ')) {
            if (address[j] == '\\' && j + 1 < address.size()) ++j;
            else if (address[j] == '\'') quoted = !quoted;
            ++j;
        }
        const std::string pair = address.substr(i, j - i);
        if (!pair.empty() && pair.rfind("password", 0) != 0) out += (out.empty() ? "" : " ") + pair;
        i = j;
    }
    return out;
}

}  // namespace pw
