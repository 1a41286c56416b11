// The tag dialog: seven tag values, the genre list, OK and Cancel.
#include "frontend/conversion/frmmp3tags.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/conversion/genrelist.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/downloadinginfo.h"

namespace {

// The dialog's client size in pixels, 330 by 353; the constructor fixes the size, so the user
// cannot resize it and the layout has to fit inside these bounds.
constexpr int kClientWidth = 330;
constexpr int kClientHeight = 353;
// The track and year boxes take this fixed width; the genre box gets the rest of its grid row
// through the column stretch.
constexpr int kShortEditWidth = 80;
// The number of genre items the drop-down shows before it scrolls.
constexpr int kGenreRows = 20;
/// The first item of the genre list stands for no genre; genre number n is item n + 1.
constexpr int kNoGenreItem = 0;
// The key of the translated text for the no-genre item. The constructor registers "(none)" under
// it, and each language change rewrites item 0 from it.
const QString kNoGenreKey = QStringLiteral("IDS_1");

// Genre numbers from 0 up to the list size minus one map to item genre + 1, so genre 0 becomes
// item 1. Any other number, -1 or one past the list, shows the no-genre item.
int GenreItem(std::int32_t genre) {
    return genre >= 0 && genre < GenreNames().size() ? genre + 1 : kNoGenreItem;
}

// This is the inverse of GenreItem: item 0 gives NoGenre and item 5 gives genre 4. A genre number
// out of range, once shown, comes back as NoGenre.
std::int32_t GenreOfItem(int item) {
    return item > kNoGenreItem ? item - 1 : NoGenre;
}

// Names the control and returns the same pointer, so each control is created and named in one
// assignment. ExcludeProperty below finds the buttons by these names, so the strings must match.
template <typename Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

TfrmMP3Tags::TfrmMP3Tags(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMP3Tags"));
    setWindowTitle(QStringLiteral("MP3 Tags"));
    // Customizing the hints with only a title, system menu and close button leaves no minimize or
    // maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPixelSize(11);
    setFont(designFont);
    setFixedSize(kClientWidth, kClientHeight);

    lblTrack = Named(new QLabel(QStringLiteral("Track #:"), this), "lblTrack");
    edTrack = Named(new QLineEdit(this), "edTrack");
    lblYear = Named(new QLabel(QStringLiteral("Year:"), this), "lblYear");
    edYear = Named(new QLineEdit(this), "edYear");
    lblGenre = Named(new QLabel(QStringLiteral("Genre:"), this), "lblGenre");
    cbGenre = Named(new QComboBox(this), "cbGenre");
    lblTitle = Named(new QLabel(QStringLiteral("Title:"), this), "lblTitle");
    edTitle = Named(new QLineEdit(this), "edTitle");
    lblArtist = Named(new QLabel(QStringLiteral("Artist:"), this), "lblArtist");
    edArtist = Named(new QLineEdit(this), "edArtist");
    lblAlbum = Named(new QLabel(QStringLiteral("Album:"), this), "lblAlbum");
    edAlbum = Named(new QLineEdit(this), "edAlbum");
    lblComment = Named(new QLabel(QStringLiteral("Comment:"), this), "lblComment");
    edComment = Named(new QLineEdit(this), "edComment");
    btnOk = Named(new QPushButton(QStringLiteral("OK"), this), "btnOk");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    // Cancel is not auto-default, so Enter accepts the dialog even while Cancel has the focus.
    btnOk->setDefault(true);
    btnCancel->setAutoDefault(false);

    edTrack->setFixedWidth(kShortEditWidth);
    edYear->setFixedWidth(kShortEditWidth);
    cbGenre->setMaxVisibleItems(kGenreRows);
    // "(none)" must come before the genre names so that item n + 1 is genre n, as GenreItem and
    // GenreOfItem assume.
    cbGenre->addItem(QStringLiteral("(none)"));
    cbGenre->addItems(GenreNames());
    cbGenre->setCurrentIndex(kNoGenreItem);

    // Labels over their boxes; year and genre side by side.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(13, 10, 13, 12);
    layout->setSpacing(3);
    // Each label sits above its field with a 4-pixel gap after the pair. The buddy lets a mnemonic
    // in the label move the focus to the field.
    auto addField = [layout](QLabel* label, QWidget* field) {
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addSpacing(4);
    };
    addField(lblTrack, edTrack);
    auto* yearGenre = new QGridLayout;
    yearGenre->setVerticalSpacing(3);
    yearGenre->addWidget(lblYear, 0, 0);
    yearGenre->addWidget(lblGenre, 0, 1);
    yearGenre->addWidget(edYear, 1, 0);
    yearGenre->addWidget(cbGenre, 1, 1);
    // Only the genre column stretches, because the year box keeps its fixed width.
    yearGenre->setColumnStretch(1, 1);
    layout->addLayout(yearGenre);
    layout->addSpacing(4);
    addField(lblTitle, edTitle);
    addField(lblArtist, edArtist);
    addField(lblAlbum, edAlbum);
    addField(lblComment, edComment);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmMP3Tags::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMP3Tags::btnCancelClick);

    siLang1 = new TLangTranslator(QStringLiteral("frmMP3Tags"), this);
    siLang1->setObjectName(QStringLiteral("siLang1"));
    // The buttons take the shared OK and Cancel texts.
    siLang1->ExcludeProperty(QStringLiteral("btnOk"), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("btnCancel"), TLangTable::Captions);
    siLang1->SetBuiltInText(TLangTable::Strings, kNoGenreKey, QStringLiteral("(none)"));
    connect(siLang1, &TLangTranslator::ChangeLanguage, this, &TfrmMP3Tags::siLang1ChangeLanguage);
    // This is attached only when the common data module exists. The direct call below applies the
    // current texts in either case.
    if (dmCommonData) {
        siLang1->AttachToDispatcher(dmCommonData->siLangDispatcher1);
    }
    siLang1ChangeLanguage();
}

TfrmMP3Tags::~TfrmMP3Tags() = default;

void TfrmMP3Tags::SetButtonCaptions() {
    const TLangTranslator& shared = SharedTranslator();
    const QString ok = shared.LookupText(QStringLiteral("IDS_14"));
    const QString cancel = shared.LookupText(QStringLiteral("IDS_10"));
    // Without a translation file the design captions stay.
    if (!ok.isEmpty()) {
        btnOk->setText(ok);
    }
    if (!cancel.isEmpty()) {
        btnCancel->setText(cancel);
    }
}

void TfrmMP3Tags::siLang1ChangeLanguage() {
    SetButtonCaptions();
    // setItemText keeps the current index, so a language change does not alter the chosen genre.
    cbGenre->setItemText(kNoGenreItem, siLang1->LookupText(kNoGenreKey));
}

// Parses in base 10 and keeps the previous track on text that is not a number. "07" gives 7, while
// "" or "3a" with a previous 5 gives 5, so emptying the box does not clear the track.
std::int32_t TfrmMP3Tags::TrackFromText(const QString& text, std::int32_t previous) {
    bool valid = false;
    const int track = text.toInt(&valid, 10);
    return valid ? track : previous;
}

// A track of -1 shows an empty box.
QString TfrmMP3Tags::TrackText(std::int32_t track) {
    return track == -1 ? QString() : QString::number(track);
}

// Fills the fields from the record and runs the dialog modally. The record changes only when the
// dialog is accepted. Cancel, Escape or closing the window returns false and leaves it untouched.
bool TfrmMP3Tags::EditTags(TBasicInfo& record) {
    edYear->setText(record.Year);
    edTitle->setText(record.Title);
    edComment->setText(record.Comment);
    edArtist->setText(record.Artist);
    edAlbum->setText(record.Album);
    edTrack->setText(TrackText(record.Track));
    cbGenre->setCurrentIndex(GenreItem(record.Genre));
    edTrack->setFocus();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    record.Year = edYear->text();
    record.Title = edTitle->text();
    record.Comment = edComment->text();
    record.Artist = edArtist->text();
    record.Album = edAlbum->text();
    record.Track = TrackFromText(edTrack->text(), record.Track);
    record.Genre = GenreOfItem(cbGenre->currentIndex());
    return true;
}

void TfrmMP3Tags::btnOkClick() {
    accept();
}

void TfrmMP3Tags::btnCancelClick() {
    reject();
}

// Only a plain Escape rejects the dialog and consumes the key. Every other key, Enter included,
// goes on to QDialog's own handling.
bool TfrmMP3Tags::FormShortCut(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return true;
    }
    return false;
}

void TfrmMP3Tags::keyPressEvent(QKeyEvent* event) {
    if (!FormShortCut(event)) {
        QDialog::keyPressEvent(event);
    }
}
