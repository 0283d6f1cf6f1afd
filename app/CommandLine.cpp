#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "host/core/Text.h"
#include "script/ScriptMemory.h"
#include "script/Trace.h"

namespace cli {

CommandLine::CommandLine(std::string program, std::string operands, std::string summary)
    : m_program(std::move(program)), m_operands(std::move(operands)), m_summary(std::move(summary)) {}

void CommandLine::add(Option option) {
    m_options.push_back(std::move(option));
}

void CommandLine::addOperand(std::string name, std::string& out, bool required) {
    m_operandSlots.push_back({std::move(name), &out, required});
}

const Option* CommandLine::find(std::string_view name) const {
    for (const Option& o : m_options)
        if (o.name == name) return &o;
    return nullptr;
}

bool CommandLine::error(const std::string& line) const {
    std::fprintf(stderr, "%s: %s (see --help)\n", m_program.c_str(), line.c_str());
    return false;
}

Result CommandLine::parse(int argc, char** argv) {
    std::vector<const Option*> seen;
    size_t operand = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(help().c_str(), stdout);
            return Result::Help;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            if (operand >= m_operandSlots.size()) {
                error("unexpected argument " + arg);
                return Result::Error;
            }
            *m_operandSlots[operand++].out = arg;
            continue;
        }
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        const Option* o = find(name);
        if (!o) {
            error("unknown option " + name);
            return Result::Error;
        }
        std::string value;
        if (eq != std::string::npos) {
            if (o->value.empty()) {
                error(name + " takes no value");
                return Result::Error;
            }
            value = arg.substr(eq + 1);
        } else if (!o->value.empty()) {
            if (i + 1 >= argc) {
                error(name + " needs a value " + o->value);
                return Result::Error;
            }
            value = argv[++i];
        }
        if (std::string want = o->apply(value); !want.empty()) {
            error(name + " takes " + want + ", not \"" + value + "\"");
            return Result::Error;
        }
        seen.push_back(o);
    }
    for (size_t k = operand; k < m_operandSlots.size(); ++k)
        if (m_operandSlots[k].required) {
            error("no " + m_operandSlots[k].name + " given");
            return Result::Error;
        }
    for (const Option& o : m_options)
        if (o.required && std::find(seen.begin(), seen.end(), &o) == seen.end()) {
            error(o.name + " " + o.value + " is required");
            return Result::Error;
        }
    host::Log::setLevel(m_fileFrom ? std::min(m_logLevel, *m_fileFrom) : m_logLevel);
    host::Log::setEchoLevel(m_logLevel);
    SVM::setTraceEnabled(m_logLevel == host::LogLevel::Debug);
    return Result::Run;
}

std::string CommandLine::help() const {
    std::string out = "usage: " + m_program;
    if (!m_operands.empty()) out += " " + m_operands;
    out += " [OPTION]...\n" + m_summary + "\n\nOptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Option& o : m_options)
        rows.emplace_back(o.value.empty() ? o.name : o.name + " " + o.value, o.help);
    rows.emplace_back("--help", "shows this help");
    size_t width = 0;
    for (const auto& [left, text] : rows) width = std::max(width, left.size());
    for (const auto& [left, text] : rows)
        out += "  " + left + std::string(width - left.size() + 2, ' ') + text + "\n";
    return out;
}

std::optional<long long> parseInteger(std::string_view text, long long min, long long max) {
    if (text.empty() || (min >= 0 && text[0] == '-')) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

std::optional<double> parseNumber(std::string_view text, double min, double max) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= min && v <= max)) return std::nullopt;
    return v;
}

Apply integer(int& out, int min, int max) {
    return [&out, min, max](const std::string& v) {
        auto n = parseInteger(v, min, max);
        if (!n) return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        out = static_cast<int>(*n);
        return std::string();
    };
}

Apply number(double& out, double min, double max) {
    return [&out, min, max](const std::string& v) {
        auto n = parseNumber(v, min, max);
        if (!n)
            return "a number from " + std::to_string(static_cast<long long>(min)) + " to " +
                   std::to_string(static_cast<long long>(max));
        out = *n;
        return std::string();
    };
}

Apply text(std::string& out) {
    return [&out](const std::string& v) {
        if (v.empty()) return std::string("a value that is not empty");
        out = v;
        return std::string();
    };
}

void CommandLine::addLogLevel(bool scriptTraces, host::LogLevel byDefault, std::optional<host::LogLevel> fileFrom) {
    m_logLevel = byDefault;
    m_fileFrom = fileFrom;
    auto name = [](host::LogLevel l) { return host::text::toLower(host::Log::levelName(l)); };
    std::string help = "debug, info, warning or error (default " + name(byDefault) + ")";
    if (fileFrom) help = "what standard error shows: " + help + "; the log file holds " + name(*fileFrom) +
                         " and up, or from the level chosen when lower";
    if (scriptTraces) help += "; debug adds the script parser's traces";
    add({"--log-level", "LEVEL", help, [this](const std::string& v) {
             auto l = host::Log::levelFromName(v);
             if (!l) return std::string("debug, info, warning or error");
             m_logLevel = *l;
             return std::string();
         }});
}

void CommandLine::addScriptMemory() {
    constexpr long long MAX_MIB = 1 << 20;
    add({"--script-memory", "MIB",
         "what scripts may hold in memory, in MiB (default " +
             std::to_string(SVM::ScriptMemory::DEFAULT_BUDGET >> 20) + "); a script that needs more stops",
         [](const std::string& v) {
             auto n = parseInteger(v, 1, MAX_MIB);
             if (!n) return "a whole number from 1 to " + std::to_string(MAX_MIB);
             SVM::ScriptMemory::setBudget(static_cast<size_t>(*n) << 20);
             return std::string();
         }});
}

Apply flag(bool& out) {
    return [&out](const std::string&) {
        out = true;
        return std::string();
    };
}

}  // namespace cli
