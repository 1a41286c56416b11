// Running the outside programs the tests use as independent readers (ffprobe, sha1sum, Python).
#pragma once

#include <optional>
#include <string>

/// Quotes text for the shell.
std::string ShellQuote(const std::string& text);
/// Runs a shell command; true when it exited with 0. Output goes to the test log.
bool RunCommand(const std::string& command);
/// What a shell command printed on its standard output; nothing when it could not run or
/// exited with another status than 0.
std::optional<std::string> CommandOutput(const std::string& command);
