// The command line of the game and its tools: options from a table, strict numbers, "--help" on
// standard output (exit 0) and one line on standard error for a bad argument (exit 2).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Log.h"

namespace cli {

// Takes an option's value; "" when it is good, else what the value should be ("a whole number
// from 1 to 100"). A switch is called with "".
using Apply = std::function<std::string(const std::string& value)>;

struct Option {
    std::string name;   // "--frames"; "--frames=N" is read as well
    std::string value;  // shown in the help ("N"); empty for a switch
    std::string help;
    Apply apply;
    bool required = false;
};

enum class Result { Run, Help, Error };

class CommandLine {
public:
    // `operands` and `summary` are shown in the help: "FOLDER", "Serves FOLDER over HTTPS ...".
    CommandLine(std::string program, std::string operands, std::string summary);
    CommandLine(const CommandLine&) = delete;  // options hold pointers into it
    CommandLine& operator=(const CommandLine&) = delete;

    void add(Option option);
    // "--log-level LEVEL", applied when parse gives Run: what standard error shows (byDefault when
    // the option is not given), and the script parser's traces on standard output only at debug.
    // With `fileFrom` the log keeps lines from that level up (for its file) whatever standard
    // error shows, and from the chosen level when that is lower.
    void addLogLevel(bool scriptTraces = false, host::LogLevel byDefault = host::LogLevel::Info,
                     std::optional<host::LogLevel> fileFrom = std::nullopt);
    // --script-memory MIB: the script machine's memory budget (SVM::ScriptMemory).
    void addScriptMemory();
    // The next bare argument goes to `out`; a required one missing is an error.
    void addOperand(std::string name, std::string& out, bool required);

    Result parse(int argc, char** argv);
    std::string help() const;
    static int exitCode(Result r) { return r == Result::Help ? 0 : 2; }
    bool error(const std::string& line) const;  // "<program>: <line> (see --help)" on stderr; false

private:
    struct Operand {
        std::string name;
        std::string* out;  // borrowed
        bool required;
    };
    const Option* find(std::string_view name) const;

    std::string m_program;
    std::string m_operands;
    std::string m_summary;
    std::vector<Option> m_options;
    std::vector<Operand> m_operandSlots;
    host::LogLevel m_logLevel = host::LogLevel::Info;
    std::optional<host::LogLevel> m_fileFrom;
};

// The whole text must be the number: no sign where min >= 0, no spaces, no trailing letters.
std::optional<long long> parseInteger(std::string_view text, long long min, long long max);
std::optional<double> parseNumber(std::string_view text, double min, double max);

// "HOST" or "HOST:PORT", nothing more.
bool isHostAndPort(const std::string& text);

// Readers for Option::apply.
Apply flag(bool& out);  // a switch: sets `out`
Apply integer(int& out, int min, int max);
Apply number(double& out, double min, double max);
Apply text(std::string& out);
Apply hostAndPort(std::string& out);

}  // namespace cli
