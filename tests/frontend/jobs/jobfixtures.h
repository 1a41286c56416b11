// Job records and rows made by hand for the tests that need no site.
#pragma once

#include <memory>

#include <QSet>
#include <QTreeWidget>

#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/shell/timetext.h"

inline std::unique_ptr<TDownloadingInfo> MakeVideoJob(const QString& url, const QString& title,
                                                      double duration) {
    auto record = std::make_unique<TDownloadingInfo>();
    record->Url = url;
    record->PageTitle = title;
    record->Duration = duration;
    return record;
}

/// A list job of count entries "Track i" of 60 + i seconds; the entries in unchecked are marked "0".
inline std::unique_ptr<TDownloadingInfo> MakeListJob(const QString& url, const QString& title, int count,
                                                     const QSet<int>& unchecked = {}) {
    auto record = std::make_unique<TDownloadingInfo>();
    record->IsPlaylist = true;
    record->Url = url;
    record->PageTitle = title;
    for (int i = 0; i < count; ++i) {
        record->EntryUrls << QStringLiteral("http://www.youtube.com/watch?v=entry%1").arg(i);
        record->EntryTitles << QStringLiteral("Track %1").arg(i);
        record->EntryChecks << (unchecked.contains(i) ? QStringLiteral("0") : QStringLiteral("1"));
        record->EntryDurations << FormatDuration(60 + i);
        record->EntrySeconds << QString::number(60 + i);
        record->Duration += 60 + i;
    }
    record->EntryCount = count;
    return record;
}

/// Appends a row that owns record, shown as the analysis shows a new job.
inline TJobItem* AddJobRow(QTreeWidget* view, std::unique_ptr<TDownloadingInfo> record) {
    auto* row = new TJobItem;
    view->addTopLevelItem(row);
    const TDownloadingInfo& job = *record;
    row->Attach(std::move(record));
    if (job.IsPlaylist)
        ShowPlaylistJob(row, job);
    else
        ShowVideoJob(row, job);
    return row;
}
