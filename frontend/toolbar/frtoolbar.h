// TfrToolBar: the maker's bar at the top of the main window: links to the maker's pages,
// the support address and a menu of the maker's other programs.
#pragma once

#include <cstdint>

#include <QFrame>
#include <QString>

class QMenu;
class QToolButton;
class TLangTranslator;

/// The maker's pages the bar links to.
enum class TMakerPage { Home, Forum, News, Newsletter, Partners, Help };

class TfrToolBar final : public QFrame {
    Q_OBJECT

public:
    explicit TfrToolBar(QWidget* parent);
    ~TfrToolBar() override;
    TfrToolBar(const TfrToolBar&) = delete;
    TfrToolBar& operator=(const TfrToolBar&) = delete;

    /// This program's number in the maker's numbering: left out of the programs menu and
    /// named in the help page and the support mail.
    void SetProductNumber(std::int32_t productNumber);
    std::int32_t ProductNumber() const { return m_productNumber; }

    /// The address of a page on the maker's web host in the active language.
    QString PageAddress(TMakerPage page) const;
    /// The product page of another program, in the active language.
    QString ProductPageAddress(std::int32_t productNumber) const;
    /// The support mail address with a subject naming this program.
    QString SupportMailAddress() const;

    /// Reads again which of the maker's programs are installed (the menu marks them);
    /// the main window calls it when an installer announces a new program.
    void RefreshInstalledPrograms();

    QToolButton* btnHome;
    QToolButton* btnForum;
    QToolButton* btnNews;
    QToolButton* btnNewsletter;
    QToolButton* btnPartners;
    QToolButton* btnHelp;
    QToolButton* btnSupport;
    QToolButton* btnPrograms;
    QMenu* pmPrograms;
    TLangTranslator* siLang1;

private:
    void FillProgramsMenu();
    void OpenPage(TMakerPage page);

    std::int32_t m_productNumber = 0;
};
