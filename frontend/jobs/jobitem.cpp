// Job list rows: ownership of the record and the three columns.
#include "frontend/jobs/jobitem.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeWidget>

#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/jobs/joblist.h"
#include "frontend/shell/timetext.h"

namespace {

// The number of entries a list job's Type column counts, kept so that the column can be
// written again in another language.
constexpr int kShownEntriesRole = Qt::UserRole;

QString EntriesText(std::int32_t count) {
    return QString::number(count) + QLatin1Char(' ') +
           SharedTranslator().LookupText(QStringLiteral("IDS_154"));
}

void ShowEntries(QTreeWidgetItem* item, std::int32_t count) {
    item->setData(jcType, kShownEntriesRole, count);
    item->setText(jcType, EntriesText(count));
}

// Durations are shown in whole seconds; a fraction is cut off, never rounded.
QString DurationText(double seconds) {
    return FormatDuration(WholeSeconds(seconds));
}

// A screen reader reads the row's first cell as the whole row: the list has no visible
// column headings that would tell what the other cells are.
void DescribeRow(QTreeWidgetItem* item) {
    QStringList parts;
    for (const int column : {jcName, jcType, jcDuration}) {
        if (!item->text(column).isEmpty()) {
            parts.append(item->text(column));
        }
    }
    item->setData(jcName, Qt::AccessibleTextRole, parts.join(QStringLiteral(", ")));
}

} // namespace

TJobItem::TJobItem() {
    setText(jcName, QStringLiteral("0 %"));
    setTextAlignment(jcDuration, Qt::AlignRight | Qt::AlignVCenter);
    DescribeRow(this);
}

TJobItem::~TJobItem() = default;

void TJobItem::Attach(std::unique_ptr<TDownloadingInfo> record) {
    m_record = std::move(record);
}

TDownloadingInfo* JobRecord(const QTreeWidgetItem* item) {
    const auto* job = dynamic_cast<const TJobItem*>(item);
    return job ? job->Record() : nullptr;
}

TJobItem* AppendPlaceholderRow(QTreeWidget* view) {
    auto* item = new TJobItem;
    view->addTopLevelItem(item);
    view->scrollToItem(item);
    return item;
}

void ShowAnalysisProgress(QTreeWidgetItem* item, int percent) {
    item->setText(jcName, QString::number(percent) + QStringLiteral(" %"));
    DescribeRow(item);
}

void ShowVideoJob(QTreeWidgetItem* item, const TDownloadingInfo& record) {
    item->setText(jcName, JobName(record));
    item->setText(jcType, SharedTranslator().LookupText(QStringLiteral("IDS_157")));
    item->setText(jcDuration, DurationText(record.Duration));
    DescribeRow(item);
}

void ShowPlaylistJob(QTreeWidgetItem* item, const TDownloadingInfo& record) {
    item->setText(jcName, JobName(record));
    ShowEntries(item, record.EntryCount);
    item->setText(jcDuration, DurationText(record.Duration));
    DescribeRow(item);
}

void ShowCheckedEntries(QTreeWidgetItem* item, const TDownloadingInfo& record) {
    ShowEntries(item, CheckedEntryCount(record));
    item->setText(jcDuration, FormatDuration(CheckedEntrySeconds(record)));
    DescribeRow(item);
}

void RetranslateJobTypes(QTreeWidget* view) {
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = view->topLevelItem(row);
        const TDownloadingInfo* record = JobRecord(item);
        if (!record) {
            continue;
        }
        if (record->IsPlaylist) {
            ShowEntries(item, item->data(jcType, kShownEntriesRole).toInt());
        } else {
            item->setText(jcType, SharedTranslator().LookupText(QStringLiteral("IDS_157")));
        }
        DescribeRow(item);
    }
}

void SetUpJobListView(QTreeWidget* view) {
    view->setColumnCount(3);
    view->setHeaderLabels({QStringLiteral("Name:"), QStringLiteral("Type:"), QStringLiteral("Duration:")});
    view->headerItem()->setTextAlignment(jcDuration, Qt::AlignRight | Qt::AlignVCenter);
    view->setHeaderHidden(true);
    view->setColumnWidth(jcName, 380);
    view->setColumnWidth(jcType, 120);
    view->setColumnWidth(jcDuration, 80);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without focus the selection keeps the active colours, as the list shows it with focus.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(palette);
    // Every row's Type column follows the active language, not the one it was made in.
    if (dmCommonData) {
        QObject::connect(&dmCommonData->siLangDispatcher1, &TLangDispatcher::LanguageChanged, view,
                         [view] { RetranslateJobTypes(view); });
    }
}
