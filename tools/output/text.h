// Joining texts for messages by appending, which keeps GCC's restrict warning from
// misfiring on chains of string additions.
#pragma once

#include <string>
#include <string_view>

namespace output {

template <typename... Parts>
std::string Cat(const Parts&... parts) {
    std::string text;
    (text.append(std::string_view(parts)), ...);
    return text;
}

}  // namespace output
