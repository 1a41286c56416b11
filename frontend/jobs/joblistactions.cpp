// Job list row actions.
#include "frontend/jobs/joblistactions.h"

#include <QAction>
#include <QTreeWidget>

#include "frontend/i18n/commondata.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/clipboardcopy.h"
#include "frontend/jobs/frmyoutubeplaylist.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblist.h"
#include "frontend/jobs/listfile.h"
#include "frontend/shell/shellopen.h"

// The controls are copied by value; the objects they point to must outlive this object, and
// actionList is dereferenced at once, so it must not be null.
TJobListActions::TJobListActions(const TJobControls& controls, QObject* parent)
    : QObject(parent), m_controls(controls) {
    TActionList& actions = *m_controls.actionList;
    actions.Bind(m_controls.acRemove, [this] { acRemoveExecute(); });
    actions.Bind(m_controls.acRemoveAll, [this] { acRemoveAllExecute(); });
    actions.Bind(m_controls.acSelectAll, [this] { acSelectAllExecute(); });
    actions.Bind(m_controls.acCopyTitle, [this] { acCopyTitleExecute(); });
    actions.Bind(m_controls.acCopyURL, [this] { acCopyURLExecute(); });
    actions.Bind(m_controls.acOpenURL, [this] { acOpenURLExecute(); });
    actions.Bind(m_controls.acEditPlaylist, [this] { acEditPlaylistExecute(); });
    actions.Bind(m_controls.acSaveList, [this] { acSaveListExecute(); });
    connect(m_controls.lvFiles, &QTreeWidget::itemSelectionChanged, this,
            &TJobListActions::lvFilesSelectItem);
    connect(m_controls.lvFiles, &QTreeWidget::itemDoubleClicked, this, &TJobListActions::lvFilesDblClick);
}

void TJobListActions::UpdateListActions() {
    QTreeWidget* view = m_controls.lvFiles;
    const bool hasRows = view->topLevelItemCount() > 0;
    // A non-empty list always ends up with a selection: when nothing is selected the last row
    // becomes current and selected, so the row actions have a target.
    if (hasRows && SelectedRows(view).isEmpty()) {
        QTreeWidgetItem* last = view->topLevelItem(view->topLevelItemCount() - 1);
        view->setCurrentItem(last);
        last->setSelected(true);
    }
    // The whole-list actions are off while an analysis runs, even when there are rows.
    const bool enable = hasRows && !m_analysisBusy;
    m_controls.acRemoveAll->setEnabled(enable);
    m_controls.acSelectAll->setEnabled(enable);
    m_controls.acSaveList->setEnabled(enable);
}

void TJobListActions::UpdateJobActions() {
    // While an analysis runs the selection counts as empty, which disables every row action.
    const QList<QTreeWidgetItem*> selected =
        m_analysisBusy ? QList<QTreeWidgetItem*>() : SelectedRows(m_controls.lvFiles);
    const bool any = !selected.isEmpty();
    m_controls.acRemove->setEnabled(any);
    m_controls.acCopyTitle->setEnabled(any);
    m_controls.acCopyURL->setEnabled(any);
    m_controls.acOpenURL->setEnabled(selected.size() == 1);
    const TDownloadingInfo* record = selected.size() == 1 ? JobRecord(selected.first()) : nullptr;
    if (selected.size() != 1) {
        m_controls.acEditPlaylist->setEnabled(false);
        m_controls.acTags->setEnabled(false);
    } else if (record) {
        // For exactly one row with a record, a list job enables Edit Playlist and a single video
        // enables Tags, never both.
        m_controls.acEditPlaylist->setEnabled(record->IsPlaylist);
        m_controls.acTags->setEnabled(!record->IsPlaylist);
    }
}

void TJobListActions::lvFilesSelectItem() {
    UpdateJobActions();
}

void TJobListActions::acRemoveExecute() {
    if (m_analysisBusy)
        return;
    QTreeWidget* view = m_controls.lvFiles;
    // Painting is held off so the view is not redrawn once per deleted row.
    view->setUpdatesEnabled(false);
    {
        // One selection signal for the whole removal instead of one per row.
        const QSignalBlocker quiet(view);
        // Deleting a row deletes its record with it.
        const QList<QTreeWidgetItem*> rows = SelectedRows(view);
        for (QTreeWidgetItem* row : rows)
            delete row;
        // After the deletions the current item is whatever row the view moved to; it is selected
        // again, and when there is none the last row takes its place.
        QTreeWidgetItem* focused = view->currentItem();
        if (focused) {
            focused->setSelected(true);
            view->scrollToItem(focused);
        } else if (view->topLevelItemCount() > 0) {
            QTreeWidgetItem* last = view->topLevelItem(view->topLevelItemCount() - 1);
            view->setCurrentItem(last);
            last->setSelected(true);
        }
    }
    view->setUpdatesEnabled(true);
    // The signal blocker swallowed the selection signals, so the enabled states are recomputed
    // here explicitly.
    UpdateListActions();
    UpdateJobActions();
}

void TJobListActions::acRemoveAllExecute() {
    QTreeWidget* view = m_controls.lvFiles;
    view->selectAll();
    // The removal goes through the action list rather than a direct call to acRemoveExecute.
    m_controls.actionList->Execute(m_controls.acRemove);
    UpdateListActions();
}

void TJobListActions::acSelectAllExecute() {
    // Rows are selected only while the job list has focus; otherwise the action does nothing.
    if (m_controls.lvFiles->hasFocus())
        m_controls.lvFiles->selectAll();
}

void TJobListActions::CopySelected(bool urls) {
    QString text;
    for (QTreeWidgetItem* row : SelectedRows(m_controls.lvFiles)) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        // A placeholder row copies its Name column, such as "37 %", as its title, but has no
        // address to add when URLs are copied.
        if (!urls)
            text += row->text(jcName);
        else if (const TDownloadingInfo* record = JobRecord(row))
            text += record->Url;
    }
    CopyToClipboard(text);
}

void TJobListActions::acCopyTitleExecute() {
    if (!SelectedRows(m_controls.lvFiles).isEmpty())
        CopySelected(false);
}

void TJobListActions::acCopyURLExecute() {
    if (!SelectedRows(m_controls.lvFiles).isEmpty())
        CopySelected(true);
}

void TJobListActions::acOpenURLExecute() {
    const QList<QTreeWidgetItem*> selected = SelectedRows(m_controls.lvFiles);
    if (selected.isEmpty())
        return;
    // The action is enabled only for a single selection, so the first selected row is that row.
    if (const TDownloadingInfo* record = JobRecord(selected.first()))
        OpenWebAddress(record->Url);
}

void TJobListActions::acEditPlaylistExecute() {
    const QList<QTreeWidgetItem*> selected = SelectedRows(m_controls.lvFiles);
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    TDownloadingInfo* record = JobRecord(row);
    if (!record || !record->IsPlaylist)
        return;
    // The row is refreshed after OK and after Cancel alike; after Cancel the marks are unchanged,
    // so it shows the same values. The Type column then counts the checked entries, and the
    // duration becomes their summed seconds.
    m_controls.playlistDialog->ShowPlaylist(*record);
    ShowCheckedEntries(row, *record);
}

void TJobListActions::acSaveListExecute() {
    if (m_controls.lvFiles->topLevelItemCount() == 0) {
        // An empty list gives an information message instead of the save dialog.
        SharedTranslator().MessageDlg(SharedTranslator().LookupText(QStringLiteral("IDS_45")),
                                      TMsgDlgType::Information, mbOK);
        return;
    }
    SaveJobList(m_controls.lvFiles, m_controls.window);
}

void TJobListActions::lvFilesDblClick() {
    const QList<QTreeWidgetItem*> selected = SelectedRows(m_controls.lvFiles);
    // A double-click on a single job row runs Edit Playlist through the action list;
    // acEditPlaylistExecute itself ignores single-video records.
    if (selected.size() == 1 && JobRecord(selected.first()))
        m_controls.actionList->Execute(m_controls.acEditPlaylist);
}
