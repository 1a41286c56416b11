// The solutions-page question.
#include "frontend/shell/solutionspage.h"

#include "frontend/i18n/commondata.h"
#include "frontend/shell/languagepath.h"
#include "frontend/shell/makerhost.h"
#include "frontend/shell/shellopen.h"

QString SolutionsPageAddress(int language) {
    const QString address = QStringLiteral("http://") + QString::fromUtf16(MakerHost) +
                            QStringLiteral("/guides/faq/YouTube-software-solutions.htm");
    // The language number is handed to AddLanguagePath, which shapes the address for that
    // language.
    return AddLanguagePath(address, language);
}

bool OfferSolutionsPage(quint32 kind, const QString& text) {
    // Kinds 3 and above ask nothing and count as going on.
    if (kind >= 3) {
        return true;
    }
    TLangTranslator& translator = SharedTranslator();
    switch (translator.MessageDlg(text, TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel)) {
    case mrYes:
        OpenInShell(SolutionsPageAddress(translator.ActiveLanguage()));
        return true;
    case mrNo:
        return true;
    // Cancel, closing the box and any other dialog result give false, so the caller stops.
    default:
        return false;
    }
}
