// Letter case of whole UTF-8 texts, every letter and not only ASCII ("é" -> "É"), from the C
// library's Unicode tables; the process locale is left alone.
#pragma once

#include <string>
#include <string_view>

namespace host::text {

// Bytes that are no UTF-8 stay as they are.
std::string toLowerLetters(std::string_view s);
std::string toUpperLetters(std::string_view s);

}  // namespace host::text
