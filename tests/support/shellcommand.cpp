// Running outside programs through the shell.
#include "tests/support/shellcommand.h"

#include <cstdio>
#include <cstdlib>

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool RunCommand(const std::string& command) {
    // std::system returns 0 only when a shell ran and the command exited with 0.
    return std::system(command.c_str()) == 0;
}

std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose gives the command's status. Any status other than 0 discards the output already read.
    if (pclose(pipe) != 0)
        return std::nullopt;
    return output;
}
