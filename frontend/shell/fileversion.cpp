// Version text of a program file.
#include "frontend/shell/fileversion.h"

#include <QFile>
#include <QFileInfo>

#include "platform/version/versioninfo.h"

QString GetFileVersionText(const QString& path) {
    const QString none = QStringLiteral("0.0.0.0");
    if (!QFileInfo::exists(path)) {
        return none;
    }
    const std::optional<WideString> version =
        ReadVersionString(QFile::encodeName(path).toStdString(), "\\StringFileInfo\\040904E4\\FileVersion");
    return version ? QString::fromStdU16String(*version) : none;
}
