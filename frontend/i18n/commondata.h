// The data module of the program: the language dispatcher and the shared translator.
#pragma once

#include <QObject>
#include <QString>

#include "frontend/i18n/langdispatcher.h"
#include "frontend/i18n/langtranslator.h"

/// Created first at start-up, before the main window; lives to program end. The shared
/// translator holds the texts several windows use (the section "dmCommonData" of the
/// translation file) and is attached to the dispatcher from the start.
class TdmCommonData final : public QObject {
    Q_OBJECT

public:
    /// Makes this the global dmCommonData.
    explicit TdmCommonData(QObject* parent = nullptr);
    ~TdmCommonData() override;
    TdmCommonData(const TdmCommonData&) = delete;
    TdmCommonData& operator=(const TdmCommonData&) = delete;

    TLangDispatcher siLangDispatcher1;
    TLangTranslator siLang_dmCommonData;
};

/// The program's data module; null before it is created and after it is destroyed.
extern TdmCommonData* dmCommonData;

/// The shared translator: dmCommonData's, or (when there is no data module, e.g. an error
/// raised before start-up finished) a stand-in with the built-in English texts.
TLangTranslator& SharedTranslator();

/// The shared text of key in the active language; fallback when no table has it (the
/// program runs without its translation file).
QString SharedText(const QString& key, const QString& fallback);

/// Where the program looks for its translation file: TranslationFileFor the folder of the
/// program file.
QString TranslationFilePath();
/// "Translate.sib" in programFolder when it is there (the build tree, a copy run from one
/// folder), else in the shared data folder of an installed program
/// (programFolder/../share/varnelo) when it is there, else the first of the two.
QString TranslationFileFor(const QString& programFolder);

/// The start-up steps of the language list: loads the translation file at path into the
/// dispatcher when the file exists, then makes storedLanguage (the stored LanguageIndex)
/// active when it lies between 1 and the number of languages; otherwise the active
/// language stays. Returns false when an existing file had defects (see LoadProblems()).
bool LoadTranslationFile(TLangDispatcher& dispatcher, const QString& path, int storedLanguage);
