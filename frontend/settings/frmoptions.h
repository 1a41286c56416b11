// TfrmOptions: the options dialog. The least window with the entry points the other windows
// use, until the dialog itself is built.
#pragma once

#include <cstdint>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include "frontend/i18n/commondata.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"

class TfrmOptions final : public QDialog {
public:
    explicit TfrmOptions(QWidget* parent)
        : QDialog(parent), chAutoPaste(new QCheckBox(this)), chProxy(new QCheckBox(this)),
          edAddress(new QLineEdit(this)), edPort(new QLineEdit(this)),
          chYouTubeShutdown(new QCheckBox(this)) {
        setObjectName(QStringLiteral("frmOptions"));
    }
    TfrmOptions(const TfrmOptions&) = delete;
    TfrmOptions& operator=(const TfrmOptions&) = delete;

    /// Loads the translation file and the stored language.
    void InitOptions(std::int32_t, const QString& productKey) {
        TRegedit store(productKey, HKEY_CURRENT_USER);
        if (dmCommonData) {
            LoadTranslationFile(dmCommonData->siLangDispatcher1, TranslationFilePath(),
                                store.Read(settings::LanguageIndex));
        }
    }
    void ShowOptions(bool) { exec(); }

    QCheckBox* chAutoPaste;
    QCheckBox* chProxy;
    QLineEdit* edAddress;
    QLineEdit* edPort;
    QCheckBox* chYouTubeShutdown;
};
