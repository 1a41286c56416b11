// Version texts of program files.
#include "frontend/shell/fileversion.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(GetFileVersionTextTest, ReadsTheFileVersionOfABuiltProgram) {
    // Follows /proc/self/exe to the running test program's own path. The expected text is the
    // version that program is built with.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    EXPECT_EQ(GetFileVersionText(self).toStdString(), "7.8.9.10");
}

// A missing file, a folder and a file without version data all give four zeros.
TEST(GetFileVersionTextTest, MissingFileGivesZeros) {
    QTemporaryDir dir;
    EXPECT_EQ(GetFileVersionText(dir.filePath(QStringLiteral("Sonvale"))).toStdString(), "0.0.0.0");
}

TEST(GetFileVersionTextTest, FileWithoutVersionResourceGivesZeros) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split so that the hex escape \x7f stops there; otherwise the following E
    // would be read as another hex digit.
    file.write("\x7f"
               "ELF not really, and no version block");
    file.close();
    EXPECT_EQ(GetFileVersionText(path).toStdString(), "0.0.0.0");
}

TEST(GetFileVersionTextTest, FolderGivesZeros) {
    QTemporaryDir dir;
    EXPECT_EQ(GetFileVersionText(dir.path()).toStdString(), "0.0.0.0");
}

} // namespace
