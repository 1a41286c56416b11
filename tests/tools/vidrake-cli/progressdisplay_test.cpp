// Tests of the command-line client's progress: a bar redrawn in place on a terminal, one line
// per finished step in a pipe or a log.
#include "tools/vidrake-cli/progressdisplay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

const char* const kStream = "stream   ";
const char* const kCover = "cover    ";

// Two steps as vidrake-cli reports them: a cover in a few large parts, a stream in many
// small ones with repeated values.
std::string Displayed(bool onTerminal) {
    std::FILE* file = std::tmpfile();
    ProgressDisplay display(file, onTerminal);
    for (int percent : {0, 50, 100})
        display.Show(kCover, percent);
    display.Finish("S_OK");
    for (int step = 0; step <= 400; ++step)
        display.Show(kStream, step / 8);
    display.Finish("VD_E_CANCELLED");
    display.Finish("S_OK"); // no step shown since the last one: nothing
    std::rewind(file);
    std::string out;
    for (int c; (c = std::fgetc(file)) != EOF;)
        out.push_back(static_cast<char>(c));
    std::fclose(file);
    return out;
}

TEST(ProgressDisplay, OutsideATerminalEachFinishedStepIsOneLine) {
    const std::string bar50(20, '#');
    EXPECT_EQ(Displayed(false), "cover     [" + std::string(40, '#') + "] 100% S_OK\n" + "stream    [" +
                                    bar50 + std::string(20, ' ') + "]  50% VD_E_CANCELLED\n");
}

TEST(ProgressDisplay, OnATerminalTheBarIsRedrawnOncePerShownValue) {
    const std::string out = Displayed(true);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 3 + 51);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_NE(out.find("] 100% S_OK\n"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("]  50% VD_E_CANCELLED\n")) << out;
}

TEST(ProgressDisplay, PercentagesOutsideTheRangeAreCut) {
    std::FILE* file = std::tmpfile();
    ProgressDisplay display(file, false);
    display.Show(kStream, 250);
    display.Finish("S_OK");
    display.Show(kStream, -5);
    display.Finish("S_OK");
    std::rewind(file);
    char line[128];
    ASSERT_TRUE(std::fgets(line, sizeof line, file));
    EXPECT_STREQ(line, ("stream    [" + std::string(40, '#') + "] 100% S_OK\n").c_str());
    ASSERT_TRUE(std::fgets(line, sizeof line, file));
    EXPECT_STREQ(line, ("stream    [" + std::string(40, ' ') + "]   0% S_OK\n").c_str());
    std::fclose(file);
}

} // namespace
