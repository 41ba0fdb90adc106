#pragma once
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// The benchmarks that measure the first of something in a process start a
// probe program, a fresh process, and read its one line of results.
namespace ProbeProcess {

// Runs program with the arguments and the environment; its standard output,
// or empty when it did not start or did not exit 0.
inline std::string Run(const char* program, const std::vector<std::string>& argumentList,
                       char* const* environment) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string programText = program;
    std::vector<std::string> texts = argumentList;
    std::vector<char*> arguments = {programText.data()};
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return output;
}

inline std::string Run(const char* program, const char* argument, char* const* environment) {
    return Run(program, std::vector<std::string>{argument}, environment);
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace ProbeProcess
