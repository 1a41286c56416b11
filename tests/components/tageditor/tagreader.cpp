// Runs readtags.py with a Python that has mutagen and parses its lines.
#include "tests/components/tageditor/tagreader.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/components/converter/testmedia.h"

std::map<std::string, std::string> ReadTags(const std::string& path) {
    std::map<std::string, std::string> facts;
    const std::string command =
        std::string(VARNELO_TEST_PYTHON) + " " + ShellQuote(VARNELO_READTAGS_SCRIPT) + " " + ShellQuote(path);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return facts;
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pclose(pipe) != 0)
        return {};
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
    return facts;
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string Sha1OfFile(const std::string& path) {
    FILE* pipe = popen(("sha1sum " + ShellQuote(path)).c_str(), "r");
    if (!pipe)
        return {};
    char buffer[128] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    pclose(pipe);
    const std::string line = read ? buffer : "";
    return line.substr(0, line.find(' '));
}
