// A row of the job list: it owns its job record, or is a placeholder without one while
// its address is being analysed.
#pragma once

#include <memory>

#include <QTreeWidgetItem>

#include "frontend/jobs/downloadinginfo.h"

class QTreeWidget;

/// Columns of the job list.
enum TJobColumn { jcName = 0, jcType = 1, jcDuration = 2 };

class TJobItem final : public QTreeWidgetItem {
public:
    /// A placeholder row: Name "0 %", no record.
    TJobItem();
    ~TJobItem() override;
    TJobItem(const TJobItem&) = delete;
    TJobItem& operator=(const TJobItem&) = delete;

    /// The row's record; null for a placeholder.
    TDownloadingInfo* Record() const { return m_record.get(); }
    /// Gives the record to the row, which releases it with itself.
    void Attach(std::unique_ptr<TDownloadingInfo> record);

private:
    std::unique_ptr<TDownloadingInfo> m_record;
};

/// The record of a job list row; null for a placeholder or a row of another kind.
TDownloadingInfo* JobRecord(const QTreeWidgetItem* item);

/// Appends a placeholder row, scrolls it into view and returns it (the view owns it).
TJobItem* AppendPlaceholderRow(QTreeWidget* view);

/// The Name column of a placeholder while its address is opened: "37 %".
void ShowAnalysisProgress(QTreeWidgetItem* item, int percent);

/// Shows a single-video job: title, the "IDS_157" text and the duration.
void ShowVideoJob(QTreeWidgetItem* item, const TDownloadingInfo& record);
/// Shows a list job: title, entry count with the "IDS_154" text and the duration.
void ShowPlaylistJob(QTreeWidgetItem* item, const TDownloadingInfo& record);
/// After the playlist dialog: the checked entries and their duration.
void ShowCheckedEntries(QTreeWidgetItem* item, const TDownloadingInfo& record);

/// Writes every row's Type column again in the active language.
void RetranslateJobTypes(QTreeWidget* view);

/// Sets up a job list: three columns without headers, several whole rows selectable,
/// read-only, the selection kept visible without focus, the Type column following the
/// active language.
void SetUpJobListView(QTreeWidget* view);
