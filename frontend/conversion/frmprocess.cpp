// The process window: coloured lines, progress, Stop/Close, output folder and priority.
#include "frontend/conversion/frmprocess.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frontend/conversion/pathellipsis.h"
#include "frontend/conversion/progresstext.h"
#include "frontend/i18n/commondata.h"
#include "frontend/shell/fileicons.h"
#include "frontend/shell/programminimize.h"
#include "frontend/shell/shellopen.h"
#include "platform/process/processpriority.h"

namespace {

constexpr int kClientWidth = 439;
constexpr int kClientHeight = 283;
constexpr int kColumnWidth = 380;
constexpr int kSmallIconSize = 16;
constexpr int kCaptionMargin = 3;

// The line record, kept in the line's item.
constexpr int kColourRole = Qt::UserRole;
constexpr int kIconRole = Qt::UserRole + 1;

struct PriorityItem {
    const char* key;
    std::uint32_t priorityClass;
};

constexpr PriorityItem kPriorities[] = {
    {"IDS_105", HIGH_PRIORITY_CLASS},   {"IDS_106", ABOVE_NORMAL_PRIORITY_CLASS},
    {"IDS_107", NORMAL_PRIORITY_CLASS}, {"IDS_108", BELOW_NORMAL_PRIORITY_CLASS},
    {"IDS_109", IDLE_PRIORITY_CLASS},
};
constexpr int kNormalPriorityPosition = 2;

QString SharedText(const char* key) {
    return SharedTranslator().LookupText(QString::fromLatin1(key));
}

/// lvProcessDrawItem: each line in its own colour, with its file's icon when it has one.
class TProcessLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant colour = index.data(kColourRole);
        if (!colour.isValid()) {
            return;
        }
        painter->save();
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, option.palette.highlight());
        }
        QFont font = option.font;
        font.setBold(false);
        font.setItalic(false);
        painter->setFont(font);
        painter->setPen(colour.value<QColor>());
        const int icon = index.data(kIconRole).toInt();
        int left = option.rect.left() + kCaptionMargin;
        if (icon >= 0) {
            SmallIconAt(icon).paint(
                painter, QRect(option.rect.left(), option.rect.top(), kSmallIconSize, kSmallIconSize));
            left = option.rect.left() + kSmallIconSize + kCaptionMargin;
        }
        const QRect textRect(left, option.rect.top() + 2, option.rect.right() - left,
                             option.rect.height() - 2);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), std::max(size.height(), kSmallIconSize + 2)};
    }
};

} // namespace

TfrmProcess::TfrmProcess(QWidget* parent) : QDialog(parent), m_mainWindow(parent) {
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("Conversion process"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPixelSize(11);
    setFont(designFont);
    setFixedSize(kClientWidth, kClientHeight);

    lvProcess = new QTreeWidget(this);
    lvProcess->setObjectName(QStringLiteral("lvProcess"));
    lvProcess->setColumnCount(1);
    // The log has no heading: no "1" for the translator to claim.
    lvProcess->setHeaderLabels({QString()});
    lvProcess->setHeaderHidden(true);
    lvProcess->header()->setStretchLastSection(false);
    lvProcess->setColumnWidth(0, kColumnWidth);
    lvProcess->setRootIsDecorated(false);
    lvProcess->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvProcess->setSelectionMode(QAbstractItemView::SingleSelection);
    lvProcess->setIconSize(QSize(kSmallIconSize, kSmallIconSize));
    lvProcess->setItemDelegate(new TProcessLineDelegate(lvProcess));
    lvProcess->setEnabled(false);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);

    cbPriority = new QComboBox(this);
    cbPriority->setObjectName(QStringLiteral("cbPriority"));
    cbPriority->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    btnOutput = new QToolButton(this);
    btnOutput->setObjectName(QStringLiteral("btnOutput"));
    btnOutput->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnOutput->setAutoRaise(false);

    btnClose = new QPushButton(QStringLiteral("Stop"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbPriority);
    buttons->addWidget(btnOutput);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lvProcess, 1);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);

    connect(btnClose, &QPushButton::clicked, this, &TfrmProcess::btnCloseClick);
    connect(btnOutput, &QToolButton::clicked, this, &TfrmProcess::btnOutputClick);
    connect(cbPriority, &QComboBox::activated, this, &TfrmProcess::cbPriorityClick);

    siLang1 = new TLangTranslator(QStringLiteral("frmProcess"), this);
    siLang1->setObjectName(QStringLiteral("siLang1"));
    // The code sets these from the shared texts and the progress.
    siLang1->ExcludeProperty(QString::fromLatin1(metaObject()->className()), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("btnClose"), TLangTable::Captions);
    siLang1->ExcludeProperty(QStringLiteral("btnOutput"), TLangTable::Hints);
    connect(siLang1, &TLangTranslator::ChangeLanguage, this, &TfrmProcess::siLang1ChangeLanguage);
    if (dmCommonData) {
        siLang1->AttachToDispatcher(dmCommonData->siLangDispatcher1);
    }

    btnOutput->setToolTip(SharedText("IDS_104"));
    FillPriorityList();
    cbPriority->setCurrentIndex(kNormalPriorityPosition);
    // Minimizing the process window puts the whole program away, the main window with it.
    MinimizeProgramWith(this, m_mainWindow);
}

TfrmProcess::~TfrmProcess() = default;

void TfrmProcess::FillPriorityList() {
    cbPriority->clear();
    for (const PriorityItem& item : kPriorities) {
        cbPriority->addItem(SharedText(item.key), QVariant::fromValue(item.priorityClass));
    }
}

void TfrmProcess::siLang1ChangeLanguage() {
    btnOutput->setToolTip(SharedText("IDS_104"));
    const int position = cbPriority->currentIndex();
    FillPriorityList();
    cbPriority->setCurrentIndex(position);
    if (m_running) {
        btnClose->setText(SharedText("IDS_11"));
        m_shownText.clear(); // the caption's text part is in the old language
        SetProgress(m_percent);
    } else if (isVisible()) {
        btnClose->setText(SharedText("IDS_12"));
        setWindowTitle(SharedText("IDS_18"));
    }
}

void TfrmProcess::StartProcessDisplay(const QString& folder) {
    if (m_mainWindow) {
        m_mainWindow->setEnabled(false);
    }
    // A disabled parent disables its child windows as well; this one must stay usable.
    setEnabled(true);
    m_running = true;
    m_stopSent = false;
    m_outputFolder = folder;
    // The main window's own title, which the percentage is put before during the run.
    if (m_mainWindow) {
        m_mainCaption = m_mainWindow->windowTitle();
    }
    btnClose->setText(SharedText("IDS_11"));
    btnClose->setEnabled(true);
    // Enter must not stop a run.
    btnClose->setDefault(false);
    m_shownPosition = -1;
    m_shownText.clear();
    SetProgress(0);
    lvProcess->clear();
    lvProcess->setEnabled(false);
    show();
    activateWindow();
}

int TfrmProcess::CaptionWidth() const {
    return lvProcess->columnWidth(0) - kSmallIconSize - kCaptionMargin;
}

void TfrmProcess::AddLine(const QString& text, const QColor& colour) {
    auto* item = new QTreeWidgetItem(lvProcess);
    const QFileInfo target(text);
    const bool namesFile = !text.isEmpty() && target.exists();
    // A line too long for the column ends in "…" (a path loses its middle instead); the
    // whole line is its tool tip and what a screen reader reads.
    const QFontMetrics metrics(lvProcess->font());
    const QString shown = namesFile ? PathEllipsis(text, metrics, CaptionWidth())
                                    : metrics.elidedText(text, Qt::ElideRight, CaptionWidth());
    item->setText(0, shown);
    if (shown != text) {
        item->setToolTip(0, text);
        item->setData(0, Qt::AccessibleTextRole, text);
    }
    item->setData(0, kColourRole, colour.isValid() ? colour : palette().color(QPalette::WindowText));
    item->setData(0, kIconRole, namesFile && !target.isDir() ? GetSmallIconIndex(text) : -1);
    lvProcess->scrollToItem(item);
    QCoreApplication::processEvents();
}

void TfrmProcess::RemoveLastLine() {
    const int count = lvProcess->topLevelItemCount();
    if (count > 0) {
        delete lvProcess->takeTopLevelItem(count - 1);
        QCoreApplication::processEvents();
    }
}

QColor TfrmProcess::LineColour(int row) const {
    const QTreeWidgetItem* item = lvProcess->topLevelItem(row);
    return item ? item->data(0, kColourRole).value<QColor>() : QColor();
}

int TfrmProcess::LineIcon(int row) const {
    const QTreeWidgetItem* item = lvProcess->topLevelItem(row);
    return item ? item->data(0, kIconRole).toInt() : -1;
}

void TfrmProcess::SetProgress(double percent) {
    // Progress arrives for every kilobyte of a download; only changes are shown, so that
    // repainting never slows the transfer down.
    m_percent = percent;
    const int position = std::clamp(static_cast<int>(percent), 0, 100);
    if (position != m_shownPosition) {
        m_shownPosition = position;
        pbProgress->setValue(position);
    }
    ShowPercentText(ProgressPercentText(percent));
}

void TfrmProcess::ShowPercentText(const QString& text) {
    if (text == m_shownText) {
        return;
    }
    m_shownText = text;
    // The main window's title is the program's task-bar text: it carries the percentage too.
    if (m_mainWindow) {
        m_mainWindow->setWindowTitle(text + QStringLiteral("% ") + m_mainCaption);
    }
    setWindowTitle(text + QStringLiteral("% ") + SharedText("IDS_100"));
}

void TfrmProcess::RestoreMainCaption() {
    if (m_mainWindow && !m_mainCaption.isEmpty()) {
        m_mainWindow->setWindowTitle(m_mainCaption);
    }
}

void TfrmProcess::ShowFinished() {
    SetProgress(100);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    m_running = false;
    btnClose->setText(SharedText("IDS_12"));
    btnClose->setEnabled(true);
    // Enter closes the finished window.
    btnClose->setDefault(true);
    btnClose->setFocus();
    SetProgress(0);
    lvProcess->setEnabled(true);
    setWindowTitle(SharedText("IDS_18"));
    RestoreMainCaption();
    // The next progress must be shown even when its text equals the last one.
    m_shownText.clear();
}

void TfrmProcess::RequestStop() {
    if (m_stopSent) {
        return;
    }
    // A second Stop, or closing after Stop, would take the run's lines away a second time.
    m_stopSent = true;
    btnClose->setEnabled(false);
    Q_EMIT stopRequested();
}

void TfrmProcess::btnCloseClick() {
    if (m_running) {
        RequestStop();
    } else {
        close();
    }
    QCoreApplication::processEvents();
}

void TfrmProcess::closeEvent(QCloseEvent* event) {
    if (m_running) {
        RequestStop();
    }
    m_running = false;
    RestoreMainCaption();
    if (m_mainWindow) {
        m_mainWindow->setEnabled(true);
    }
    event->accept();
}

void TfrmProcess::keyPressEvent(QKeyEvent* event) {
    // Escape would hide the window without closing it and leave the main window disabled.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmProcess::btnOutputClick() {
    OpenInShell(m_outputFolder);
}

void TfrmProcess::cbPriorityClick(int index) {
    // Raising the priority needs a privilege; without it the program keeps its priority.
    SetProcessPriorityClass(cbPriority->itemData(index).toUInt());
}
