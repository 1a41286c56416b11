// Questions about the job list and its records: checked entries, videos to convert,
// duplicates, the selected rows.
#pragma once

#include <cstdint>

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TDownloadingInfo;

/// The name a job is shown by: its PageTitle, or its address when the page has no title.
QString JobName(const TDownloadingInfo& record);
/// For a list job the number of entries marked "1"; 0 for a single video.
std::int32_t CheckedEntryCount(const TDownloadingInfo& record);
/// For a list job the seconds of the entries marked "1" (summed as a double, then
/// truncated); 0 for a single video.
std::int32_t CheckedEntrySeconds(const TDownloadingInfo& record);
/// Resets every record's Current to -1 and counts the videos a run converts: the checked
/// entries of each list job and 1 for each single video.
std::int32_t CountVideosToConvert(QTreeWidget* view);
/// The first row whose record's Url equals address exactly (case-sensitive), or -1.
int FindJobByAddress(const QString& address, QTreeWidget* view);
/// The selected rows in list order.
QList<QTreeWidgetItem*> SelectedRows(QTreeWidget* view);
