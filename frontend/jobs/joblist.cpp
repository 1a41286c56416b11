// Job list questions.
#include "frontend/jobs/joblist.h"

#include <algorithm>

#include <QTreeWidget>

#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/shell/timetext.h"

QString JobName(const TDownloadingInfo& record) {
    // An empty PageTitle falls back to the address exactly as it was analysed.
    return record.PageTitle.isEmpty() ? record.Url : record.PageTitle;
}

std::int32_t CheckedEntryCount(const TDownloadingInfo& record) {
    if (!record.IsPlaylist)
        return 0;
    std::int32_t count = 0;
    // The loop stops at EntryCount or at the end of EntryChecks, whichever comes first.
    for (std::int32_t i = 0; i < record.EntryCount && i < record.EntryChecks.size(); ++i) {
        if (record.EntryChecks[i] == QStringView(EntryChecked))
            ++count;
    }
    return count;
}

std::int32_t CheckedEntrySeconds(const TDownloadingInfo& record) {
    if (!record.IsPlaylist)
        return 0;
    double seconds = 0.0;
    const auto count =
        std::min({qsizetype(record.EntryCount), record.EntryChecks.size(), record.EntrySeconds.size()});
    for (qsizetype i = 0; i < count; ++i) {
        if (record.EntryChecks[i] == QStringView(EntryChecked))
            seconds += record.EntrySeconds[i].toInt();
    }
    // Two entries of the largest length already exceed what the result holds.
    return WholeSeconds(seconds);
}

std::int32_t CountVideosToConvert(QTreeWidget* view) {
    std::int32_t videos = 0;
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        TDownloadingInfo* record = JobRecord(view->topLevelItem(row));
        if (!record)
            continue;
        // Resetting Current here means every run starts each record's cursor before its first
        // entry.
        record->Current = -1;
        videos += record->IsPlaylist ? CheckedEntryCount(*record) : 1;
    }
    return videos;
}

int FindJobByAddress(const QString& address, QTreeWidget* view) {
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        const TDownloadingInfo* record = JobRecord(view->topLevelItem(row));
        // Placeholder rows have no record, so an address still being analysed is never found.
        if (record && record->Url == address)
            return row;
    }
    return -1;
}

QList<QTreeWidgetItem*> SelectedRows(QTreeWidget* view) {
    QList<QTreeWidgetItem*> rows;
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        if (view->topLevelItem(row)->isSelected())
            rows << view->topLevelItem(row);
    }
    return rows;
}
