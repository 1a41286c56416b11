// The playlist dialog.
#include "frontend/jobs/frmyoutubeplaylist.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/jobs/clipboardcopy.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/joblist.h"
#include "frontend/shell/programminimize.h"
#include "frontend/shell/shellopen.h"

namespace {

QAction* MakeAction(QWidget* owner, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

} // namespace

// Minimizing, resizing and closing stay available, but the title bar gets no maximize button
// because Qt::WindowMaximizeButtonHint is not among the flags.
TfrmYouTubePlaylist::TfrmYouTubePlaylist(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmYouTubePlaylist"));
    setWindowTitle(QStringLiteral("Playlist"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Minimizing the dialog puts the whole program away, the main window with it.
    MinimizeProgramWith(this, parent ? parent->window() : nullptr);
    setMinimumSize(556, 386);
    setSizeGripEnabled(true);

    // The box starts checked, but ShowPlaylist corrects it through lvVideosClick once the rows are
    // in.
    chAll = new QCheckBox(QStringLiteral("All videos"), this);
    chAll->setObjectName(QStringLiteral("chAll"));
    chAll->setChecked(true);
    lblVideos = new QLabel(QStringLiteral("Videos:"), this);
    lblVideos->setObjectName(QStringLiteral("lblVideos"));
    lblVideos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lvVideos = new QTreeWidget(this);
    lvVideos->setObjectName(QStringLiteral("lvVideos"));
    lvVideos->setColumnCount(2);
    lvVideos->setHeaderLabels({QStringLiteral("Name:"), QStringLiteral("Duration:")});
    lvVideos->setHeaderHidden(true);
    lvVideos->setColumnWidth(0, 400);
    lvVideos->setColumnWidth(1, 80);
    lvVideos->setRootIsDecorated(false);
    lvVideos->setUniformRowHeights(true);
    lvVideos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvVideos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvVideos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CustomContextMenu makes the tree emit customContextMenuRequested, which the lambda below
    // turns into the pmVideos popup.
    lvVideos->setContextMenuPolicy(Qt::CustomContextMenu);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // With the WidgetWithChildrenShortcut context set in MakeAction, Ctrl+C copies entry titles
    // only while focus is inside this dialog.
    acCopyTitle =
        MakeAction(this, "acCopyTitle", QStringLiteral("Copy Title"), QKeySequence(Qt::CTRL | Qt::Key_C));
    acCopyURL = MakeAction(this, "acCopyURL", QStringLiteral("Copy URL"));
    acOpenURL = MakeAction(this, "acOpenURL", QStringLiteral("Open URL in Browser..."));
    acSelectAll = MakeAction(this, "acSelectAll", QStringLiteral("Select All"));
    acUnselectAll = MakeAction(this, "acUnselectAll", QStringLiteral("Unselect All"));
    // These three start disabled; lvVideosSelectItem enables them from the current selection.
    acCopyTitle->setEnabled(false);
    acCopyURL->setEnabled(false);
    acOpenURL->setEnabled(false);

    pmVideos = new QMenu(this);
    pmVideos->setObjectName(QStringLiteral("pmVideos"));
    pmVideos->addAction(acCopyTitle);
    pmVideos->addAction(acCopyURL);
    pmVideos->addAction(acOpenURL);
    pmVideos->addSeparator();
    pmVideos->addAction(acSelectAll);
    pmVideos->addAction(acUnselectAll);

    auto* top = new QHBoxLayout;
    top->addWidget(chAll);
    top->addStretch(1);
    top->addWidget(lblVideos);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvVideos, 1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmYouTubePlaylist::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmYouTubePlaylist::btnCancelClick);
    connect(acCopyTitle, &QAction::triggered, this, &TfrmYouTubePlaylist::acCopyTitleExecute);
    connect(acCopyURL, &QAction::triggered, this, &TfrmYouTubePlaylist::acCopyURLExecute);
    connect(acOpenURL, &QAction::triggered, this, &TfrmYouTubePlaylist::acOpenURLExecute);
    connect(acSelectAll, &QAction::triggered, this, &TfrmYouTubePlaylist::acSelectAllExecute);
    connect(acUnselectAll, &QAction::triggered, this, &TfrmYouTubePlaylist::acUnselectAllExecute);
    connect(chAll, &QCheckBox::clicked, this, &TfrmYouTubePlaylist::chAllClick);
    // itemChanged fires for every check or text change, including those the code makes itself;
    // m_filling holds it back while ShowPlaylist or SetAllRows touches many rows, so lvVideosClick
    // runs once afterwards instead of once per row.
    connect(lvVideos, &QTreeWidget::itemChanged, this, [this] {
        if (!m_filling)
            lvVideosClick();
    });
    connect(lvVideos, &QTreeWidget::itemSelectionChanged, this, &TfrmYouTubePlaylist::lvVideosSelectItem);
    // The menu's enabled states are refreshed before it opens, and the position comes in viewport
    // coordinates, so it is mapped from the viewport, not from the tree.
    connect(lvVideos, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        pmVideosPopup();
        pmVideos->popup(lvVideos->viewport()->mapToGlobal(position));
    });

    // OK and Cancel carry the shared texts, set by the code in every language.
    siLang1 = new TLangTranslator(QStringLiteral("frmYouTubePlaylist"), this);
    siLang1->setObjectName(QStringLiteral("siLang1"));
    siLang1->ExcludeProperty(QStringLiteral("btnOk"), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("btnCancel"), TLangTable::Captions);
    // The label's text is built by UpdateVideosLabel and the window caption is the job name set by
    // ShowPlaylist, so the translator must not overwrite either.
    siLang1->ExcludeProperty(QStringLiteral("lblVideos"), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("TfrmYouTubePlaylist"), TLangTable::Captions);
    connect(siLang1, &TLangTranslator::ChangeLanguage, this, &TfrmYouTubePlaylist::siLang1ChangeLanguage);
    // Called once directly so the buttons have their texts before any language change is
    // signalled.
    siLang1ChangeLanguage();
    // Without dmCommonData the dialog keeps the texts it got here and never follows a later
    // language change.
    if (dmCommonData)
        siLang1->AttachToDispatcher(dmCommonData->siLangDispatcher1);
}

TfrmYouTubePlaylist::~TfrmYouTubePlaylist() = default;

// The caption is set even for a single-video job, which returns Rejected right after without
// showing the dialog.
int TfrmYouTubePlaylist::ShowPlaylist(TDownloadingInfo& record) {
    setWindowTitle(JobName(record));
    Job = &record;
    lvVideos->clear();
    if (!record.IsPlaylist)
        return QDialog::Rejected;
    m_filling = true;
    // Rows are limited to the shortest of EntryCount and the three lists, so a record whose lists
    // disagree cannot be indexed past an end: EntryCount 10 with 8 titles gives 8 rows. Row i is
    // always entry i, which CopySelected, acOpenURLExecute and btnOkClick rely on.
    const auto count = std::min({qsizetype(record.EntryCount), record.EntryTitles.size(),
                                 record.EntryChecks.size(), record.EntryDurations.size()});
    for (qsizetype i = 0; i < count; ++i) {
        auto* row = new QTreeWidgetItem(lvVideos);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setText(0, record.EntryTitles[i]);
        row->setText(1, record.EntryDurations[i]);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Any mark other than the exact text "1" shows as unchecked.
        row->setCheckState(0,
                           record.EntryChecks[i] == QStringView(EntryChecked) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // With m_filling cleared, the label, the All videos box and the copy and open actions are
    // brought in line with the new rows once.
    UpdateVideosLabel();
    lvVideosClick();
    lvVideosSelectItem();
    // exec blocks until OK, Cancel or closing the window; closing gives QDialog::Rejected, like
    // Cancel.
    const int result = exec();
    Job = nullptr;
    return result;
}

int TfrmYouTubePlaylist::CheckedVideoCount() const {
    int checked = 0;
    for (int i = 0; i < lvVideos->topLevelItemCount(); ++i) {
        if (lvVideos->topLevelItem(i)->checkState(0) == Qt::Checked)
            ++checked;
    }
    return checked;
}

// Both texts are looked up on each call, so the label follows the active language.
void TfrmYouTubePlaylist::UpdateVideosLabel() {
    const TLangTranslator& texts = SharedTranslator();
    lblVideos->setText(QString::number(CheckedVideoCount()) + QLatin1Char(' ') +
                       texts.LookupText(QStringLiteral("IDS_89")) + QLatin1Char(' ') +
                       QString::number(lvVideos->topLevelItemCount()) + QLatin1Char(' ') +
                       texts.LookupText(QStringLiteral("IDS_154")));
}

// The All videos box is checked only when every row is checked: 10 rows with 7 checked leave it
// unchecked, and 10 of 10 check it. It is enabled again as soon as one row is checked and disabled
// only for an empty list, so with rows but none checked it keeps its previous enabled state.
void TfrmYouTubePlaylist::lvVideosClick() {
    const int rows = lvVideos->topLevelItemCount();
    const int checked = CheckedVideoCount();
    if (checked > 0)
        chAll->setEnabled(true);
    // UpdatingAllBox marks this change as the dialog's own, so chAllClick returns without touching
    // the rows.
    UpdatingAllBox = true;
    chAll->setChecked(rows > 0 && checked == rows);
    UpdatingAllBox = false;
    if (rows == 0) {
        chAll->setChecked(false);
        chAll->setEnabled(false);
    }
    UpdateVideosLabel();
}

// Applies the box's new state to every row, then recounts for the label.
void TfrmYouTubePlaylist::chAllClick() {
    if (UpdatingAllBox)
        return;
    SetAllRows(chAll->isChecked() ? Qt::Checked : Qt::Unchecked);
    UpdateVideosLabel();
}

// m_filling keeps the per-row itemChanged signals from calling lvVideosClick; callers update the
// label and the box themselves.
void TfrmYouTubePlaylist::SetAllRows(Qt::CheckState state) {
    m_filling = true;
    for (int i = 0; i < lvVideos->topLevelItemCount(); ++i)
        lvVideos->topLevelItem(i)->setCheckState(0, state);
    m_filling = false;
}

// The box is set to match before chAllClick, which then applies the same state to the rows again
// and refreshes the label.
void TfrmYouTubePlaylist::acSelectAllExecute() {
    SetAllRows(Qt::Checked);
    chAll->setChecked(true);
    chAllClick();
}

void TfrmYouTubePlaylist::acUnselectAllExecute() {
    SetAllRows(Qt::Unchecked);
    chAll->setChecked(false);
    chAllClick();
}

// Select All and Unselect All act on the check marks, not on the row selection: Select All is
// offered only while some row is unchecked, Unselect All only while some row is checked.
void TfrmYouTubePlaylist::pmVideosPopup() {
    const int checked = CheckedVideoCount();
    acSelectAll->setEnabled(checked < lvVideos->topLevelItemCount());
    acUnselectAll->setEnabled(checked > 0);
}

void TfrmYouTubePlaylist::lvVideosSelectItem() {
    const int selected = static_cast<int>(lvVideos->selectedItems().size());
    acCopyTitle->setEnabled(selected > 0);
    acCopyURL->setEnabled(selected > 0);
    // Opening a page needs exactly one selected row, while copying works for any number.
    acOpenURL->setEnabled(selected == 1);
}

// Rows are walked in list order, not in the order they were selected, so the copied lines always
// follow the list. Lines are joined with CRLF.
void TfrmYouTubePlaylist::CopySelected(bool urls) {
    QString text;
    for (int i = 0; i < lvVideos->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvVideos->topLevelItem(i);
        if (!row->isSelected())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        if (!urls)
            text += row->text(0);
        else if (Job && i < Job->EntryUrls.size())
            text += Job->EntryUrls[i];
    }
    CopyToClipboard(text);
}

void TfrmYouTubePlaylist::acCopyTitleExecute() {
    if (!lvVideos->selectedItems().isEmpty())
        CopySelected(false);
}

void TfrmYouTubePlaylist::acCopyURLExecute() {
    if (!lvVideos->selectedItems().isEmpty())
        CopySelected(true);
}

void TfrmYouTubePlaylist::acOpenURLExecute() {
    const QList<QTreeWidgetItem*> selected = lvVideos->selectedItems();
    if (selected.size() != 1 || !Job)
        return;
    // The row's position in the tree gives the entry index into EntryUrls.
    const int row = lvVideos->indexOfTopLevelItem(selected.first());
    if (row >= 0 && row < Job->EntryUrls.size())
        OpenWebAddress(Job->EntryUrls[row]);
}

void TfrmYouTubePlaylist::btnOkClick() {
    if (Job) {
        // Only here are the marks written back, so Cancel leaves EntryChecks as it was. The loop
        // stops at the shorter of the rows and EntryChecks, so entries that got no row keep their
        // marks.
        for (int i = 0; i < lvVideos->topLevelItemCount() && i < Job->EntryChecks.size(); ++i) {
            Job->EntryChecks[i] = QString::fromUtf16(
                lvVideos->topLevelItem(i)->checkState(0) == Qt::Checked ? EntryChecked : EntryUnchecked);
        }
    }
    accept();
}

void TfrmYouTubePlaylist::btnCancelClick() {
    reject();
}

void TfrmYouTubePlaylist::siLang1ChangeLanguage() {
    const TLangTranslator& texts = SharedTranslator();
    btnOk->setText(texts.LookupText(QStringLiteral("IDS_14")));
    btnCancel->setText(texts.LookupText(QStringLiteral("IDS_10")));
    // The label is rebuilt only while a job is set, because its counts come from the rows of that
    // job.
    if (Job)
        UpdateVideosLabel();
}
