// A program run beside the test or bench with its standard streams on files, found on PATH when
// its name has no folder; its arguments are never secret (a password goes through a file).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace testsupport {

struct SpawnedStreams {
    std::filesystem::path input = "/dev/null";
    std::filesystem::path output;
    bool appendOutput = false;   // else the output file is made anew
    bool errorsToOutput = false; // else stderr stays the caller's
};

// The program's exit status once it ends (-1 when it could not be run or did not exit); with
// started, 0 as soon as it runs, its process id in *started for the caller to wait for.
inline int runSpawned(const std::vector<std::string> &arguments, const SpawnedStreams &streams,
                      pid_t *started = nullptr) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, streams.output.c_str(),
        O_WRONLY | O_CREAT | (streams.appendOutput ? O_APPEND : O_TRUNC), 0600);
    if (streams.errorsToOutput) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    if (started != nullptr) {
        *started = pid;
        return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
