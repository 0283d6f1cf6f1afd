// Runs the built programs as a user would: arguments in, exit code and output back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/Files.h"

extern char** environ;

namespace programs {

inline std::string path(const std::string& program) {
    return std::string(ASHGROVE_PROGRAM_DIR) + "/" + program;
}

struct Output {
    int exitCode = -1;  // 128 + signal when killed
    std::string out, err;
};

inline std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

inline std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

inline int waitFor(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the executable at `exe` with `args` and the environment plus `extraEnv` ("NAME=value");
// stdout and stderr go to the given files (or a pipe's write end).
inline pid_t spawnExecutable(const std::string& exe, const std::vector<std::string>& args, int outFd, int errFd,
                             const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts the built `program`.
inline pid_t spawn(const std::string& program, const std::vector<std::string>& args, int outFd, int errFd) {
    return spawnExecutable(path(program), args, outFd, errFd);
}

// Runs to the end; `scratch` is a folder for the captured output.
inline Output run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& scratch) {
    std::string outPath = scratch + "/stdout.txt", errPath = scratch + "/stderr.txt";
    int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Output o;
    pid_t pid = outFd >= 0 && errFd >= 0 ? spawn(program, args, outFd, errFd) : -1;
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
    if (pid < 0) return o;
    o.exitCode = waitFor(pid);
    o.out = host::Files::readText(outPath).value_or("");
    o.err = host::Files::readText(errPath).value_or("");
    return o;
}

// A program left running (a content host): its first line of standard output, then a signal.
class Running {
public:
    Running(const std::string& program, const std::vector<std::string>& args, const std::string& scratch) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::string errPath = scratch + "/running-stderr.txt";
        int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = spawn(program, args, fds[1], errFd);
        ::close(fds[1]);
        if (errFd >= 0) ::close(errFd);
        m_out = ::fdopen(fds[0], "r");
    }
    ~Running() {
        if (m_pid > 0) stop(SIGKILL);
        if (m_out) std::fclose(m_out);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Blocks until the program writes a line or ends ("" then).
    std::string readLine() {
        std::string line;
        for (int c; m_out && (c = std::fgetc(m_out)) != EOF && c != '\n';)
            line.push_back(static_cast<char>(c));
        return line;
    }
    int stop(int signal = SIGTERM) {
        if (m_pid <= 0) return -1;
        ::kill(m_pid, signal);
        int code = waitFor(m_pid);
        m_pid = -1;
        return code;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

}  // namespace programs
