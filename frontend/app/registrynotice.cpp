// The notice of a replaced registry.
#include "frontend/app/registrynotice.h"

#include <QString>

#include "frontend/i18n/commondata.h"
#include "platform/registry/registry.h"

// Shows one modal warning per replacement, each waiting for OK before the next. The three
// placeholders are filled in order from database, reason and keptAs, each read from a UTF-8
// std::string.
void ReportReplacedRegistry() {
    for (const RegistryReplacement& replaced : RegistryTakeReplacements()) {
        SharedTranslator().MessageDlg(
            QStringLiteral(
                "The settings store \"%1\" was damaged (%2). It has been replaced by an empty one, so the "
                "program starts with its default settings.\n\nThe damaged copy was kept as \"%3\".")
                .arg(QString::fromStdString(replaced.database), QString::fromStdString(replaced.reason),
                     QString::fromStdString(replaced.keptAs)),
            TMsgDlgType::Warning, mbOK);
    }
}
