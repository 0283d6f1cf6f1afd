// Locale-independent text forms of numbers, booleans and vectors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/math/Math.h"

namespace host::text {

std::string formatFloat(float v);                // general form, at most 7 significant digits: 1 -> "1"
std::string formatDouble(double v, int significantDigits = 15);
std::string formatInt(long long v);
inline const char* formatBool(bool v) { return v ? "True" : "False"; }
std::string formatVector(Vector2 v);             // "(1.0, 2.0)", one decimal
std::string formatVector(Vector3 v);             // "(1.0, 2.0, 3.0)"
std::string formatQuaternion(const Quaternion& q);
std::string formatFixed(double v, int decimals); // "." decimal point always

std::optional<float> parseFloat(std::string_view s);   // whole text must be a number; "." decimal point
std::optional<double> parseDouble(std::string_view s);
std::optional<int> parseInt(std::string_view s);

std::string toLower(std::string_view s);          // ASCII only
std::string toUpper(std::string_view s);
std::string_view trim(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

}  // namespace host::text
