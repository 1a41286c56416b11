// A translator: one window's texts (or the shared texts) in every language, applied to
// the window's controls by object name when the language changes.
#pragma once

#include <array>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "frontend/i18n/langtable.h"
#include "frontend/i18n/messagedlg.h"

class TLangDispatcher;

/// Keys of the captions table: a control's object name, the window's class name for its
/// title, and "<control>.Columns[<i>]" for a column header of a tree widget. Captions are
/// the text of buttons, check boxes, labels, actions, the title of group boxes and menus;
/// the content of edits, drop-down lists and spin boxes is the user's data and never
/// translated. Hints are tool tips of widgets and actions. Fonts and character sets are
/// keyed by the window's class name; the character set is kept in the window's "charset"
/// property (Qt text is Unicode, so it only informs font choice).
///
/// A text is looked up in the active language in the file's section of this translator
/// (dialog captions also in the shared section "dmCommonData"), then in language 1 of the
/// file, then among the built-in English texts: those given with SetBuiltInText and, for
/// controls, the texts the window had when it was attached (its design). A control is only
/// touched when a built-in text or the file names it, so texts the code sets are kept
/// unless the tables claim the control.
class TLangTranslator final : public QObject {
    Q_OBJECT

public:
    /// sectionName names this translator's section of the translation file ("frmOptions",
    /// "dmCommonData", ...). window is the window whose controls it translates (null for
    /// the shared table); other translators do not descend into it. The parent defaults
    /// to window.
    TLangTranslator(const QString& sectionName, QWidget* window, QObject* parent = nullptr);
    ~TLangTranslator() override;
    TLangTranslator(const TLangTranslator&) = delete;
    TLangTranslator& operator=(const TLangTranslator&) = delete;

    const QString& SectionName() const { return m_section; }
    QWidget* Window() const { return m_window; }

    /// A built-in English (language 1) text. Every translator has the dialog captions built
    /// in ("Yes" → "&Yes", ...).
    void SetBuiltInText(TLangTable table, const QString& key, const QString& text);
    /// A property of a control this translator never touches (the code sets it itself).
    void ExcludeProperty(const QString& controlName, TLangTable table);

    /// Attaches to the dispatcher and shows its active language at once. Call it after the
    /// window's controls exist: their texts at that moment are the built-in English ones.
    void AttachToDispatcher(TLangDispatcher& dispatcher);
    TLangDispatcher* Dispatcher() const { return m_dispatcher; }
    /// The dispatcher's active language; 1 when not attached.
    int ActiveLanguage() const;

    /// The text of key ("IDS_" + number) in the strings table of the active language;
    /// language 1 when the active one has none; "" when neither has it.
    QString LookupText(const QString& key) const;
    /// A dialog captions text ("Yes", "Confirm", ...) in the active language.
    QString DialogCaption(const QString& name) const;
    /// A text of any table in the active language; "" when there is none.
    QString Text(TLangTable table, const QString& key) const;
    /// The keys of a table this translator has a non-empty English text for (built in or the
    /// window's design), leaving out excluded ones: what its window may show and the
    /// translation file should hold in every language.
    QStringList ShownKeys(TLangTable table) const;

    /// Shows the localized message dialog (title and button captions from the dialog
    /// captions of the active language) and returns the button pressed.
    TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) const;

Q_SIGNALS:
    /// Raised after the translator has replaced its window's texts with a new language.
    void ChangeLanguage();

private:
    friend class TLangDispatcher;
    /// Replaces the captions, hints, fonts and character sets of the window.
    void ApplyLanguage();
    void CaptureDesign();
    std::optional<QString> Resolve(TLangTable table, const QString& key) const;
    bool IsExcluded(TLangTable table, const QString& key) const;

    QString m_section;
    QPointer<QWidget> m_window;
    QPointer<TLangDispatcher> m_dispatcher;
    std::array<QHash<QString, QString>, 6> m_builtIn;
    std::array<QHash<QString, QString>, 6> m_design;
    std::array<QSet<QString>, 6> m_excluded;
    bool m_designCaptured = false;
};
