// The output-name dialog.
#include "frontend/conversion/frmnameformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frontend/app/apperror.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"

namespace {

// One entry of the separator list: character is both the item's data and the text that joins the
// name parts, and nameKey is the translator key of the word shown beside it.
struct Separator {
    char16_t character;
    const char* nameKey;
};
// The position in this array is the combo index that SaveNameFormat stores as SeparatingChar, so
// reordering entries changes which character an already stored index selects.
constexpr Separator Separators[] = {
    {u'_', "IDS_1"}, {u'.', "IDS_2"}, {u',', "IDS_3"}, {u'-', "IDS_4"}, {u' ', "IDS_5"},
};

// The object name is what the translator's exclusions, such as the one for lblName, refer to.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QCheckBox* MakeCheckBox(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TfrmNameFormat::TfrmNameFormat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNameFormat"));
    setWindowTitle(QStringLiteral("Custom output name"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    lblPrefix = MakeLabel("lblPrefix", QStringLiteral("Name prefix:"), this);
    edPrefix = new QLineEdit(this);
    edPrefix->setObjectName(QStringLiteral("edPrefix"));
    chTitle = MakeCheckBox("chTitle", QStringLiteral("Include original YouTube title"), this);
    chName = MakeCheckBox("chName", QStringLiteral("Include original file name"), this);
    chDate = MakeCheckBox("chDate", QStringLiteral("Include the date"), this);
    lblPostfix = MakeLabel("lblPostfix", QStringLiteral("Name postfix:"), this);
    edPostfix = new QLineEdit(this);
    edPostfix->setObjectName(QStringLiteral("edPostfix"));
    lblSeparatingChar = MakeLabel("lblSeparatingChar", QStringLiteral("Separating char:"), this);
    cbSeparatingChar = new QComboBox(this);
    cbSeparatingChar->setObjectName(QStringLiteral("cbSeparatingChar"));
    lblName = MakeLabel("lblName", QStringLiteral("Output name"), this);
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    lblName->setWordWrap(true);
    lblName->setTextFormat(Qt::PlainText);
    // The preview stays one width; long names wrap instead of stretching the dialog.
    lblName->setFixedWidth(320);
    // Reserves two text lines, so a preview that wraps once fits without the label growing.
    lblName->setMinimumHeight(2 * lblName->fontMetrics().height());
    lblName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Hidden, but its checked state is still loaded, saved and passed on like the other boxes.
    chName->hide();

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblPrefix);
    layout->addWidget(edPrefix);
    layout->addWidget(chTitle);
    layout->addWidget(chName);
    layout->addWidget(chDate);
    layout->addWidget(lblPostfix);
    layout->addWidget(edPostfix);
    layout->addWidget(lblSeparatingChar);
    layout->addWidget(cbSeparatingChar);
    layout->addSpacing(8);
    layout->addWidget(lblName);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    siLang_frmNameFormat = new TLangTranslator(QStringLiteral("frmNameFormat"), this);
    siLang_frmNameFormat->setObjectName(QStringLiteral("siLang_frmNameFormat"));
    // Registers the separator words and the preview's sample title under the keys that
    // AddSeparatorItems and InitNameFormat look up.
    const std::pair<const char*, const char*> texts[] = {
        {"IDS_1", "underscore"}, {"IDS_2", "dot"},   {"IDS_3", "comma"},
        {"IDS_4", "hyphen"},     {"IDS_5", "space"}, {"IDS_10", "Video title"},
    };
    for (const auto& [key, text] : texts) {
        siLang_frmNameFormat->SetBuiltInText(TLangTable::Strings, QString::fromLatin1(key),
                                             QString::fromLatin1(text));
    }
    // The code sets these itself: the buttons from the shared texts, the preview.
    siLang_frmNameFormat->ExcludeProperty(QStringLiteral("btnOk"), TLangTable::Captions);
    siLang_frmNameFormat->ExcludeProperty(QStringLiteral("btnCancel"), TLangTable::Captions);
    siLang_frmNameFormat->ExcludeProperty(QStringLiteral("lblName"), TLangTable::Captions);
    // Without dmCommonData no dispatcher is attached, and language changes do not reach this
    // dialog.
    if (dmCommonData) {
        siLang_frmNameFormat->AttachToDispatcher(dmCommonData->siLangDispatcher1);
    }

    // Every edit of a control rebuilds the preview through edPrefixChange.
    connect(edPrefix, &QLineEdit::textChanged, this, Guarded([this] { edPrefixChange(); }));
    connect(edPostfix, &QLineEdit::textChanged, this, Guarded([this] { edPrefixChange(); }));
    connect(chTitle, &QCheckBox::clicked, this, Guarded([this] { edPrefixChange(); }));
    connect(chName, &QCheckBox::clicked, this, Guarded([this] { edPrefixChange(); }));
    connect(chDate, &QCheckBox::clicked, this, Guarded([this] { edPrefixChange(); }));
    // AddSeparatorItems blocks this signal while refilling, so a half-built list never reaches the
    // preview.
    connect(cbSeparatingChar, &QComboBox::currentIndexChanged, this, Guarded([this] { edPrefixChange(); }));
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    connect(siLang_frmNameFormat, &TLangTranslator::ChangeLanguage, this,
            Guarded([this] { siLang_frmNameFormatChangeLanguage(); }));
}

TfrmNameFormat::~TfrmNameFormat() = default;

// Must run before ShowNameFormat or LoadNameFormat, because m_store is created here. The separator
// items are added before the settings are loaded, so the stored index has items to select.
void TfrmNameFormat::InitNameFormat(const QString& productKey) {
    m_store = std::make_unique<TRegedit>(productKey, HKEY_CURRENT_USER);
    SampleTitle = siLang_frmNameFormat->LookupText(QStringLiteral("IDS_10"));
    chTitle->show();
    chName->hide();
    AddSeparatorItems();
    SetButtonCaptions();
    LoadNameFormat();
}

// The preview is rebuilt first so that it ends in the new extension. After exec, OK saves the
// controls and any other close reloads the stored values, discarding unsaved edits.
int TfrmNameFormat::ShowNameFormat(const QString& extension) {
    PreviewExtension = extension;
    edPrefixChange();
    const int result = exec();
    if (result == QDialog::Accepted) {
        SaveNameFormat();
    } else {
        LoadNameFormat();
    }
    return result;
}

// The separator is set only when an item is selected. Index -1, from an empty list or a stored
// index outside it, leaves the separator unset.
TNamePattern TfrmNameFormat::Pattern() const {
    TNamePattern pattern;
    pattern.prefix = edPrefix->text();
    pattern.withTitle = chTitle->isChecked();
    pattern.withDate = chDate->isChecked();
    pattern.postfix = edPostfix->text();
    const int index = cbSeparatingChar->currentIndex();
    if (index >= 0 && index < cbSeparatingChar->count()) {
        pattern.separator = cbSeparatingChar->itemData(index).toString();
    }
    return pattern;
}

QString TfrmNameFormat::BuildOutputName(const QString& title, bool withExtension) const {
    const TNamePattern pattern = Pattern();
    // With no separator the whole name is empty, so the preview label shows nothing.
    if (!pattern.separator) {
        return QString();
    }
    // Today's date in the system locale's short format, taken on each call, so a run spanning
    // midnight gets the newer date for later names.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    QString name = ComposeOutputName(pattern, title, date);
    if (withExtension) {
        // The extension is appended exactly as given, with no separator before it.
        name += PreviewExtension;
    }
    return name;
}

// setText refreshes the preview through textChanged, but setChecked does not emit clicked. The
// final edPrefixChange call therefore makes the preview match the loaded check boxes.
void TfrmNameFormat::LoadNameFormat() {
    edPrefix->setText(m_store->Read(settings::Prefix));
    chTitle->setChecked(m_store->Read(settings::YouTubeChecked));
    chName->setChecked(m_store->Read(settings::OriginalChecked));
    chDate->setChecked(m_store->Read(settings::DateChecked));
    edPostfix->setText(m_store->Read(settings::Postfix));
    // A stored index outside the list selects nothing.
    cbSeparatingChar->setCurrentIndex(m_store->Read(settings::SeparatingChar));
    edPrefixChange();
}

// The separator is stored as its list index, not as the character, and is read back by
// LoadNameFormat and FillSeparatorList.
void TfrmNameFormat::SaveNameFormat() {
    // Turns a settings entry's UTF-16 name into the key string the Write calls take.
    auto name = [](const auto& value) { return QString::fromUtf16(value.name); };
    m_store->WriteString(name(settings::Prefix), edPrefix->text());
    m_store->WriteBool(name(settings::YouTubeChecked), chTitle->isChecked());
    m_store->WriteBool(name(settings::OriginalChecked), chName->isChecked());
    m_store->WriteBool(name(settings::DateChecked), chDate->isChecked());
    m_store->WriteString(name(settings::Postfix), edPostfix->text());
    m_store->WriteInteger(name(settings::SeparatingChar), cbSeparatingChar->currentIndex());
}

// Runs after a language change. It re-reads the sample title, rebuilds the items in the new
// language and reselects the stored index, because clearing the list loses the selection. An
// unsaved separator choice therefore returns to the stored one.
void TfrmNameFormat::FillSeparatorList() {
    SampleTitle = siLang_frmNameFormat->LookupText(QStringLiteral("IDS_10"));
    AddSeparatorItems();
    cbSeparatingChar->setCurrentIndex(m_store->Read(settings::SeparatingChar));
    edPrefixChange();
    SetButtonCaptions();
}

void TfrmNameFormat::AddSeparatorItems() {
    // clear and addItem would otherwise emit currentIndexChanged for each step. The blocker lifts
    // when the function returns.
    const QSignalBlocker filling(cbSeparatingChar);
    cbSeparatingChar->clear();
    for (const Separator& separator : Separators) {
        const QString character(QChar(separator.character));
        const QString name = siLang_frmNameFormat->LookupText(QString::fromLatin1(separator.nameKey));
        // For example, the first entry shows "_ (underscore)" and carries "_" as the data that
        // Pattern reads.
        cbSeparatingChar->addItem(character + QStringLiteral(" (") + name + u')', character);
    }
}

// The constructor excludes these captions from this dialog's translator, so the shared texts set
// here are not overwritten.
void TfrmNameFormat::SetButtonCaptions() {
    btnOk->setText(SharedText(QStringLiteral("IDS_14"), QStringLiteral("OK")));
    btnCancel->setText(SharedText(QStringLiteral("IDS_10"), QStringLiteral("Cancel")));
}

// The tool tip carries the same text as the wrapped label.
void TfrmNameFormat::edPrefixChange() {
    const QString preview = BuildOutputName(SampleTitle, true);
    lblName->setText(preview);
    lblName->setToolTip(preview);
}

void TfrmNameFormat::btnOkClick() {
    accept();
}

void TfrmNameFormat::btnCancelClick() {
    reject();
}

// m_store is null until InitNameFormat runs, so a language change before setup touches no store.
void TfrmNameFormat::siLang_frmNameFormatChangeLanguage() {
    if (m_store) {
        FillSeparatorList();
    }
}
