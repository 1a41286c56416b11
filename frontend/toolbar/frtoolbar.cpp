// The maker's toolbar.
#include "frontend/toolbar/frtoolbar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

#include "frontend/app/apperror.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/shell/languagepath.h"
#include "frontend/shell/shellopen.h"
#include "frontend/toolbar/makerprograms.h"
#include "platform/sitehosts.h"

namespace {

// The path is appended directly after the host, so it must begin with "/".
QString MakerAddress(const QString& path) {
    return QStringLiteral("http://") + QString::fromUtf16(sitehosts::MakerHost) + path;
}

// The parent owns each button; the auto-raised, text-only style with a hand cursor makes it look
// like a link.
QToolButton* MakeLink(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TfrToolBar::TfrToolBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("frToolBar1"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // With auto-fill on, the bar paints its own AlternateBase background, setting it apart from
    // the window behind it.
    setBackgroundRole(QPalette::AlternateBase);

    btnHome = MakeLink("btnHome", QStringLiteral("Home"), this);
    btnForum = MakeLink("btnForum", QStringLiteral("Forum"), this);
    btnNews = MakeLink("btnNews", QStringLiteral("News"), this);
    btnNewsletter = MakeLink("btnNewsletter", QStringLiteral("Newsletter"), this);
    btnPartners = MakeLink("btnPartners", QStringLiteral("Partners"), this);
    btnHelp = MakeLink("btnHelp", QStringLiteral("Help"), this);
    btnSupport = MakeLink("btnSupport", QStringLiteral("Support"), this);
    btnPrograms = MakeLink("btnPrograms", QStringLiteral("Our programs"), this);
    // The menu is parented to its button, so it is deleted together with the button.
    pmPrograms = new QMenu(btnPrograms);
    pmPrograms->setObjectName(QStringLiteral("pmPrograms"));
    btnPrograms->setMenu(pmPrograms);
    // The arrow gets a section of its own, so it never covers the caption; a click on
    // either part opens the menu.
    btnPrograms->setPopupMode(QToolButton::MenuButtonPopup);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(2);
    // The first six links sit on the left; the stretch pushes Support and the programs menu to the
    // right edge.
    for (QToolButton* button : {btnHome, btnForum, btnNews, btnNewsletter, btnPartners, btnHelp}) {
        layout->addWidget(button);
    }
    layout->addStretch();
    layout->addWidget(btnSupport);
    layout->addWidget(btnPrograms);

    siLang1 = new TLangTranslator(QStringLiteral("frToolBar"), this);
    siLang1->setObjectName(QStringLiteral("siLang1"));
    // Page addresses are built at each click in the active language, and program names are
    // not translated: a language change needs nothing beyond the captions.

    connect(btnHome, &QToolButton::clicked, this, Guarded([this] { OpenPage(TMakerPage::Home); }));
    // Each handler is wrapped in Guarded; the page is looked up at click time, so it follows the
    // language active at that moment.
    connect(btnForum, &QToolButton::clicked, this, Guarded([this] { OpenPage(TMakerPage::Forum); }));
    connect(btnNews, &QToolButton::clicked, this, Guarded([this] { OpenPage(TMakerPage::News); }));
    connect(btnNewsletter, &QToolButton::clicked, this,
            Guarded([this] { OpenPage(TMakerPage::Newsletter); }));
    connect(btnPartners, &QToolButton::clicked, this, Guarded([this] { OpenPage(TMakerPage::Partners); }));
    connect(btnHelp, &QToolButton::clicked, this, Guarded([this] { OpenPage(TMakerPage::Help); }));
    // The mailto: address has a scheme, so OpenInShell passes it on unchanged and the desktop's
    // mail program takes it.
    connect(btnSupport, &QToolButton::clicked, this, Guarded([this] { OpenInShell(SupportMailAddress()); }));
    // This connection covers clicks on the caption part; the arrow part opens the menu through the
    // MenuButtonPopup mode.
    connect(btnPrograms, &QToolButton::clicked, btnPrograms, &QToolButton::showMenu);
}

TfrToolBar::~TfrToolBar() = default;

// The menu is rebuilt on every call, because the program left out of it is the one with this
// number.
void TfrToolBar::SetProductNumber(std::int32_t productNumber) {
    m_productNumber = productNumber;
    FillProgramsMenu();
}

QString TfrToolBar::PageAddress(TMakerPage page) const {
    QString path;
    switch (page) {
    case TMakerPage::Home:
        path = QStringLiteral("/");
        break;
    case TMakerPage::Forum:
        path = QStringLiteral("/forum/");
        break;
    case TMakerPage::News:
        path = QStringLiteral("/news/");
        break;
    case TMakerPage::Newsletter:
        path = QStringLiteral("/newsletter/");
        break;
    case TMakerPage::Partners:
        path = QStringLiteral("/partners/");
        break;
    case TMakerPage::Help:
        // Only Help depends on the product: number 19 gives "/help/19/".
        path = QStringLiteral("/help/%1/").arg(m_productNumber);
        break;
    }
    // A value outside the six cases leaves the path empty, which gives the bare host address.
    return AddLanguagePath(MakerAddress(path), siLang1->ActiveLanguage());
}

QString TfrToolBar::ProductPageAddress(std::int32_t productNumber) const {
    return AddLanguagePath(MakerAddress(QStringLiteral("/products/%1/").arg(productNumber)),
                           siLang1->ActiveLanguage());
}

QString TfrToolBar::SupportMailAddress() const {
    // Example: a display name "Name" with product 19 gives "Name (19)", which is encoded as
    // "Name%20%2819%29" before going into the address.
    const QString subject =
        QStringLiteral("%1 (%2)").arg(QGuiApplication::applicationDisplayName()).arg(m_productNumber);
    return QStringLiteral("mailto:support@") +
           QString::fromUtf16(sitehosts::MakerHost).remove(QStringLiteral("www.")) +
           QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
}

void TfrToolBar::RefreshInstalledPrograms() {
    // Each item is matched to a program through the number kept in its data; an item whose number
    // matches no program keeps its current check state.
    for (QAction* item : pmPrograms->actions()) {
        const std::int32_t number = item->data().toInt();
        for (const TMakerProgram& program : MakerPrograms()) {
            if (program.productNumber == number) {
                item->setChecked(IsProgramInstalled(program));
            }
        }
    }
}

void TfrToolBar::FillProgramsMenu() {
    // The menu owns the actions it made, so clear() deletes them together with their connections;
    // a rebuild therefore never doubles the handlers.
    pmPrograms->clear();
    for (const TMakerProgram& program : MakerPrograms()) {
        if (program.productNumber == m_productNumber) {
            continue;
        }
        QAction* item = pmPrograms->addAction(QString::fromUtf16(program.name));
        item->setData(program.productNumber);
        // The check mark shows that the program is installed; choosing it opens its page.
        item->setCheckable(true);
        // The number is copied into the lambda, so the handler does not depend on the loop
        // variable.
        const std::int32_t number = program.productNumber;
        connect(item, &QAction::triggered, this, Guarded([this, number] {
                    OpenInShell(ProductPageAddress(number));
                    // Triggering a checkable action flips its check mark; reading the install
                    // state again sets the mark back to what is actually installed.
                    RefreshInstalledPrograms();
                }));
    }
    // This sets the first check marks for the menu just built.
    RefreshInstalledPrograms();
}

void TfrToolBar::OpenPage(TMakerPage page) {
    OpenInShell(PageAddress(page));
}
