// Runs readtags.py with a Python that has mutagen and parses its lines.
#include "tests/components/tageditor/tagreader.h"

#include <optional>
#include <sstream>

#include "tests/support/shellcommand.h"

std::map<std::string, std::string> ReadTags(const std::string& path) {
    // Runs the Python interpreter and script chosen at build time, with the path shell-quoted; if
    // the command fails, the map stays empty.
    const std::optional<std::string> output =
        CommandOutput(std::string(VARNELO_TEST_PYTHON) + " " + ShellQuote(VARNELO_READTAGS_SCRIPT) + " " +
                      ShellQuote(path));
    std::map<std::string, std::string> facts;
    if (!output)
        return facts;
    std::istringstream lines(*output);
    // Splits each line at its first '=', so values may contain '='. Lines without one are skipped,
    // and a repeated key keeps its last value.
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
    return facts;
}

std::string Sha1OfFile(const std::string& path) {
    // sha1sum prints the hash, then spaces and the path, so the text before the first space is the
    // hash. A failed command gives "".
    const std::string line = CommandOutput("sha1sum " + ShellQuote(path)).value_or("");
    return line.substr(0, line.find(' '));
}
