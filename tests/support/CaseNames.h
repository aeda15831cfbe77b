#pragma once

// Names for the cases of a parameterised suite, so that test lists and
// failures say which case ran instead of printing its bytes.
#include <string>
#include <string_view>

// The case's index and its text, as a test name may hold them: letters and
// digits kept, everything else an underscore.
inline std::string CaseName(size_t index, std::string_view text)
{
    std::string name = std::to_string(index);
    name += '_';
    for (const char c : text)
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return name;
}
