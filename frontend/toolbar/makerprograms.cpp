// The maker's programs.
#include "frontend/toolbar/makerprograms.h"

#include "platform/registry/registry.h"

const std::vector<TMakerProgram>& MakerPrograms() {
    // The list is built once, on the first call; the returned reference and its name pointers stay
    // valid for the rest of the program's run.
    static const std::vector<TMakerProgram> programs{
        {7, u"Quillane"}, {11, u"Ardelune"}, {19, u"Sonvale"}, {23, u"Peskavo"}, {31, u"Trennick"},
    };
    return programs;
}

QString ProgramKey(const TMakerProgram& program) {
    // Example: Sonvale gives "SOFTWARE\Varnelo\Sonvale".
    return QStringLiteral("SOFTWARE\\Varnelo\\") + QString::fromUtf16(program.name);
}

bool IsProgramInstalled(const TMakerProgram& program) {
    Registry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // A key that cannot be opened counts as not installed.
    if (!registry.OpenKey(ProgramKey(program).toStdU16String(), false)) {
        return false;
    }
    // Only the presence of "Version" counts; its content is never read.
    const bool installed = registry.ValueExists(u"Version");
    registry.CloseKey();
    return installed;
}
