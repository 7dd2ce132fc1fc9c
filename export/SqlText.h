#pragma once
// Statements for the server targets are built from many pieces: one string
// grown in place, instead of a temporary for every `+`.

#include <string>
#include <string_view>

namespace pw {

template <typename... Parts>
std::string concatenated(const Parts&... parts) {
    std::string out;
    out.reserve((std::string_view(parts).size() + ...));
    (out.append(std::string_view(parts)), ...);
    return out;
}

}  // namespace pw
