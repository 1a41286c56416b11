// The notice of a converter that cannot be created.
#include "frontend/app/converternotice.h"

#include "frontend/i18n/commondata.h"
#include "interfaces/converterinterface.h"
#include "platform/com/guid.h"

QString ConverterMissingText(HRESULT created) {
    // The system's own text for the code is English whatever the language: the code
    // stands in for it.
    return SharedText(QStringLiteral("IDS_260"),
                      QStringLiteral("The converter is not installed or cannot be started (class %1, error "
                                     "%2). Videos can be added to the list, but converting them fails until "
                                     "the converter is installed."))
        .arg(QString::fromStdString(GuidToString(CLSID_CVideoConverter)),
             QStringLiteral("0x") +
                 QString::number(static_cast<quint32>(created), 16).toUpper().rightJustified(8, u'0'));
}

void ReportMissingConverter(HRESULT created) {
    SharedTranslator().MessageDlg(ConverterMissingText(created), TMsgDlgType::Error, mbOK);
}
