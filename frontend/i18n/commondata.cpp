// The data module: dispatcher, shared translator and its built-in texts.
#include "frontend/i18n/commondata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TdmCommonData* dmCommonData = nullptr;

namespace {

void AddSharedBuiltIns(TLangTranslator& translator) {
    translator.SetBuiltInText(TLangTable::Strings, QStringLiteral("IDS_1"),
                              QStringLiteral("We recommend to try another program."));
    translator.SetBuiltInText(TLangTable::Strings, QStringLiteral("IDS_14"), QStringLiteral("OK"));
    translator.SetBuiltInText(TLangTable::Strings, QStringLiteral("IDS_99"),
                              QStringLiteral("There is no newer version of the program at the moment."));
    translator.SetBuiltInText(
        TLangTable::Strings, QStringLiteral("IDS_101"),
        QStringLiteral("A new version of the program is available. Do you want to open its download page?"));
    translator.SetBuiltInText(TLangTable::Strings, QStringLiteral("IDS_180"),
                              QStringLiteral("The update information could not be read. Please check your "
                                             "Internet connection and try again later."));
}

} // namespace

TdmCommonData::TdmCommonData(QObject* parent)
    : QObject(parent), siLang_dmCommonData(QStringLiteral("dmCommonData"), nullptr) {
    setObjectName(QStringLiteral("dmCommonData"));
    siLangDispatcher1.setObjectName(QStringLiteral("siLangDispatcher1"));
    siLang_dmCommonData.setObjectName(QStringLiteral("siLang_dmCommonData"));
    // The built-in texts are in place before the translator joins the dispatcher.
    AddSharedBuiltIns(siLang_dmCommonData);
    siLang_dmCommonData.AttachToDispatcher(siLangDispatcher1);
    dmCommonData = this;
}

TdmCommonData::~TdmCommonData() {
    // Only the instance that is the global one clears it, so destroying another instance leaves
    // the global pointer as it is.
    if (dmCommonData == this) {
        dmCommonData = nullptr;
    }
}

TLangTranslator& SharedTranslator() {
    if (dmCommonData) {
        return dmCommonData->siLang_dmCommonData;
    }
    // Built on the first call made without a data module and kept to program end as a
    // function-local static. Once a module exists, calls return the module's translator instead.
    struct StandIn {
        TLangTranslator translator{QStringLiteral("dmCommonData"), nullptr};
        StandIn() { AddSharedBuiltIns(translator); }
    };
    static StandIn standIn;
    return standIn.translator;
}

QString SharedText(const QString& key, const QString& fallback) {
    const QString text = SharedTranslator().LookupText(key);
    // An empty text counts as missing, so a key translated to "" also gives fallback.
    return text.isEmpty() ? fallback : text;
}

QString TranslationFilePath() {
    return TranslationFileFor(QCoreApplication::applicationDirPath());
}

QString TranslationFileFor(const QString& programFolder) {
    const QString beside = QDir(programFolder).filePath(QStringLiteral("Translate.sib"));
    if (QFileInfo(beside).isFile()) {
        return beside;
    }
    // For program folder /opt/app/bin this is /opt/app/share/varnelo/Translate.sib, since
    // cleanPath folds "bin/..". When neither file exists, the missing path beside the program is
    // returned.
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/varnelo/Translate.sib"));
    return QFileInfo(installed).isFile() ? installed : beside;
}

bool LoadTranslationFile(TLangDispatcher& dispatcher, const QString& path, int storedLanguage) {
    // A missing file is no defect: the result stays true and the dispatcher keeps its built-in
    // language.
    bool clean = true;
    if (QFileInfo(path).isFile()) {
        dispatcher.SetFileName(path);
        clean = dispatcher.LoadAllFromFile();
    }
    // Checked after loading, so the bound is the count of the file's languages: stored 3 with two
    // listed languages leaves the active language as it is.
    if (storedLanguage > 0 && storedLanguage <= dispatcher.LanguageCount()) {
        dispatcher.SetActiveLanguage(storedLanguage);
    }
    return clean;
}
