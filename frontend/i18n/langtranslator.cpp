// A translator: text lookup in the active language and replacing a window's texts.
#include "frontend/i18n/langtranslator.h"

#include <QFont>
#include <QTreeWidget>
#include <QWidget>

#include "frontend/i18n/langcontrols.h"
#include "frontend/i18n/langdispatcher.h"

namespace {

// Resolve consults this section only for the dialogs table, after this translator's own section in
// the same language.
constexpr QLatin1String SharedSection("dmCommonData");
constexpr QLatin1String DesignCharset("DEFAULT_CHARSET");

// This turns a table into its slot in the six-element arrays. It relies on the enumerators running
// 0 to 5 in declaration order.
constexpr std::size_t Index(TLangTable table) {
    return static_cast<std::size_t>(table);
}

struct BuiltInCaption {
    const char* name;
    const char* english;
};

// The names here are the dialog captions keys that CreateMessageDlg and DialogTitleName ask for.
// The values are the language 1 fallbacks, with & marking the mnemonic.
constexpr BuiltInCaption BuiltInDialogCaptions[] = {
    {"Warning", "Warning"},
    {"Error", "Error"},
    {"Information", "Information"},
    {"Confirm", "Confirm"},
    {"Yes", "&Yes"},
    {"No", "&No"},
    {"OK", "OK"},
    {"Cancel", "Cancel"},
    {"Abort", "&Abort"},
    {"Retry", "&Retry"},
    {"Ignore", "&Ignore"},
    {"All", "&All"},
    {"No To All", "N&o to All"},
    {"Yes To All", "Yes to &All"},
    {"Help", "&Help"},
};

QString ClassName(const QWidget* window) {
    return QString::fromLatin1(window->metaObject()->className());
}

} // namespace

// When no parent is given, the window becomes the parent, so the translator is deleted along with
// its window. The window is marked here and unmarked in the destructor.
TLangTranslator::TLangTranslator(const QString& sectionName, QWidget* window, QObject* parent)
    : QObject(parent ? parent : window), m_section(sectionName), m_window(window) {
    for (const BuiltInCaption& caption : BuiltInDialogCaptions) {
        m_builtIn[Index(TLangTable::Dialogs)].insert(QString::fromLatin1(caption.name),
                                                     QString::fromLatin1(caption.english));
    }
    MarkTranslatedWindow(window, true);
}

// Both members are QPointers, so either one is already null if its object was destroyed first. In
// that case the detach or unmark step is skipped.
TLangTranslator::~TLangTranslator() {
    if (m_dispatcher) {
        m_dispatcher->Detach(this);
    }
    if (m_window) {
        MarkTranslatedWindow(m_window, false);
    }
}

void TLangTranslator::SetBuiltInText(TLangTable table, const QString& key, const QString& text) {
    m_builtIn[Index(table)].insert(key, text);
}

void TLangTranslator::ExcludeProperty(const QString& controlName, TLangTable table) {
    m_excluded[Index(table)].insert(controlName);
}

// CaptureDesign runs before ApplyLanguage, so the window's current texts are recorded as English
// before any file text replaces them. CaptureDesign records only once, so attaching again never
// records translated texts as English.
void TLangTranslator::AttachToDispatcher(TLangDispatcher& dispatcher) {
    if (m_dispatcher && m_dispatcher != &dispatcher) {
        m_dispatcher->Detach(this);
    }
    CaptureDesign();
    m_dispatcher = &dispatcher;
    dispatcher.Attach(this);
    ApplyLanguage();
}

int TLangTranslator::ActiveLanguage() const {
    return m_dispatcher ? m_dispatcher->ActiveLanguage() : 1;
}

QString TLangTranslator::LookupText(const QString& key) const {
    return Text(TLangTable::Strings, key);
}

QString TLangTranslator::DialogCaption(const QString& name) const {
    return Text(TLangTable::Dialogs, name);
}

QString TLangTranslator::Text(TLangTable table, const QString& key) const {
    return Resolve(table, key).value_or(QString());
}

// If the translator is destroyed while the dialog is being built, the guard makes each name serve
// as its own caption.
TModalResult TLangTranslator::MessageDlg(const QString& text, TMsgDlgType type,
                                         TMsgDlgButtons buttons) const {
    // The captions are looked up when the dialog is built, so a dialog shown after a
    // switch uses the new language.
    QPointer<const TLangTranslator> self(this);
    return ShowMessageDlg(text, type, buttons,
                          [self](const QString& name) { return self ? self->DialogCaption(name) : name; });
}

// Built-in keys come first, then design keys. A key is kept if either source has a non-empty text
// for it and it is not excluded. For example, the dialogs table alone yields the 15 built-in
// names, in sorted order.
QStringList TLangTranslator::ShownKeys(TLangTable table) const {
    QStringList keys;
    for (const auto* texts : {&m_builtIn[Index(table)], &m_design[Index(table)]}) {
        for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
            if (!it.value().isEmpty() && !IsExcluded(table, it.key()) && !keys.contains(it.key())) {
                keys.append(it.key());
            }
        }
    }
    keys.sort();
    return keys;
}

// The lookup order is: own section in the active language; then the shared section in the active
// language (dialogs only); then own and shared in language 1; then built-in texts; then design
// texts. For example, with language 3 active, a "Yes" that only the shared section has in language
// 3 wins over own's language 1 text.
std::optional<QString> TLangTranslator::Resolve(TLangTable table, const QString& key) const {
    const int language = ActiveLanguage();
    const TLangSection* own = m_dispatcher ? m_dispatcher->FileSection(m_section) : nullptr;
    const TLangSection* shared =
        m_dispatcher && table == TLangTable::Dialogs ? m_dispatcher->FileSection(SharedSection) : nullptr;
    if (own) {
        if (auto text = own->Text(table, key, language)) {
            return text;
        }
    }
    if (shared) {
        if (auto text = shared->Text(table, key, language)) {
            return text;
        }
    }
    if (own) {
        if (auto text = own->Text(table, key, 1)) {
            return text;
        }
    }
    if (shared) {
        if (auto text = shared->Text(table, key, 1)) {
            return text;
        }
    }
    // Built-in texts come before design texts, so SetBuiltInText overrides what the window showed
    // when it was attached.
    if (const auto it = m_builtIn[Index(table)].constFind(key); it != m_builtIn[Index(table)].cend()) {
        return *it;
    }
    if (const auto it = m_design[Index(table)].constFind(key); it != m_design[Index(table)].cend()) {
        return *it;
    }
    return std::nullopt;
}

bool TLangTranslator::IsExcluded(TLangTable table, const QString& key) const {
    return m_excluded[Index(table)].contains(key);
}

// This runs at most once per translator, and only while the window exists. It records the title,
// font family, character set, control captions, hints and tree headers.
void TLangTranslator::CaptureDesign() {
    if (m_designCaptured || !m_window) {
        return;
    }
    m_designCaptured = true;
    const QString className = ClassName(m_window);
    auto& captions = m_design[Index(TLangTable::Captions)];
    auto& hints = m_design[Index(TLangTable::Hints)];
    if (!IsExcluded(TLangTable::Captions, className)) {
        captions.insert(className, m_window->windowTitle());
    }
    // Fonts and character sets are recorded even when excluded. ApplyLanguage checks the exclusion
    // before it uses them.
    m_design[Index(TLangTable::Fonts)].insert(className, m_window->font().family());
    m_design[Index(TLangTable::Charsets)].insert(className, DesignCharset);

    const QMultiHash<QString, QObject*> controls = NamedControls(m_window);
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        const QString& name = it.key();
        // Several controls may share one name. Only the first one found with a caption records it,
        // and the window's title takes precedence over a control named like the class.
        if (!IsExcluded(TLangTable::Captions, name) && !captions.contains(name)) {
            if (const auto caption = ControlCaption(it.value())) {
                captions.insert(name, *caption);
            }
        }
        if (!IsExcluded(TLangTable::Hints, name) && !hints.contains(name)) {
            if (const auto hint = ControlHint(it.value())) {
                hints.insert(name, *hint);
            }
        }
        // Column headers are overwritten rather than checked. When two trees share a name, the
        // last tree's headers are kept.
        if (auto* tree = qobject_cast<QTreeWidget*>(it.value())) {
            for (int column = 0; column < tree->columnCount(); ++column) {
                const QString key = ColumnKey(name, column);
                if (!IsExcluded(TLangTable::Captions, key)) {
                    captions.insert(key, tree->headerItem()->text(column));
                }
            }
        }
    }
}

// Only keys claimed by a built-in text or by this translator's own file section are applied. Keys
// known only from the design are left alone, so texts the code set at run time survive a language
// switch.
void TLangTranslator::ApplyLanguage() {
    if (!m_window) {
        return;
    }
    const TLangSection* own = m_dispatcher ? m_dispatcher->FileSection(m_section) : nullptr;
    // The shared section does not claim keys. Its texts only reach this window through keys that
    // are already claimed.
    auto claimed = [&](TLangTable table) {
        QSet<QString> keys(m_builtIn[Index(table)].keyBegin(), m_builtIn[Index(table)].keyEnd());
        if (own) {
            const QStringList fileKeys = own->Keys(table);
            keys.unite(QSet<QString>(fileKeys.cbegin(), fileKeys.cend()));
        }
        for (const QString& excluded : m_excluded[Index(table)]) {
            keys.remove(excluded);
        }
        return keys;
    };

    const QString className = ClassName(m_window);
    const QMultiHash<QString, QObject*> controls = NamedControls(m_window);

    for (const QString& key : claimed(TLangTable::Captions)) {
        const std::optional<QString> text = Resolve(TLangTable::Captions, key);
        if (!text) {
            continue;
        }
        QString controlName;
        int column = 0;
        // The title key is tested first, then the column form, then plain control names. A control
        // name parsed as a column key never reaches SetControlCaption.
        if (key == className) {
            m_window->setWindowTitle(*text);
        } else if (ParseColumnKey(key, &controlName, &column)) {
            for (QObject* control : controls.values(controlName)) {
                // A column number at or beyond the tree's current column count is skipped instead
                // of being written.
                if (auto* tree = qobject_cast<QTreeWidget*>(control); tree && column < tree->columnCount()) {
                    tree->headerItem()->setText(column, *text);
                }
            }
        } else {
            for (QObject* control : controls.values(key)) {
                SetControlCaption(control, *text);
            }
        }
    }
    for (const QString& key : claimed(TLangTable::Hints)) {
        if (const std::optional<QString> text = Resolve(TLangTable::Hints, key)) {
            for (QObject* control : controls.values(key)) {
                SetControlHint(control, *text);
            }
        }
    }
    // Fonts are not gated by claiming. When the file has no family, Resolve returns the design
    // family, and setFont is only called when the family is non-empty and differs from the current
    // one.
    if (!IsExcluded(TLangTable::Fonts, className)) {
        if (const std::optional<QString> family = Resolve(TLangTable::Fonts, className);
            family && !family->isEmpty() && *family != m_window->font().family()) {
            QFont font = m_window->font();
            font.setFamily(*family);
            m_window->setFont(font);
        }
    }
    // The design's "DEFAULT_CHARSET" is stored when the file gives no character set for this
    // window.
    if (!IsExcluded(TLangTable::Charsets, className)) {
        if (const std::optional<QString> charset = Resolve(TLangTable::Charsets, className)) {
            m_window->setProperty("charset", *charset);
        }
    }
}
