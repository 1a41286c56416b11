// The playlist dialog: shows the entries of one list job and lets the user choose which
// of them to convert.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDownloadingInfo;
class TLangTranslator;

class TfrmYouTubePlaylist final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmYouTubePlaylist(QWidget* parent);
    ~TfrmYouTubePlaylist() override;
    TfrmYouTubePlaylist(const TfrmYouTubePlaylist&) = delete;
    TfrmYouTubePlaylist& operator=(const TfrmYouTubePlaylist&) = delete;

    /// Fills the dialog from a list job and shows it modally; OK writes the check marks
    /// into the record's EntryChecks, Cancel leaves them. Returns the dialog's result
    /// (QDialog::Rejected without showing anything for a single-video job).
    int ShowPlaylist(TDownloadingInfo& record);

    /// "7 of 10 videos".
    void UpdateVideosLabel();
    int CheckedVideoCount() const;

    QCheckBox* chAll;
    QLabel* lblVideos;
    QTreeWidget* lvVideos;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QMenu* pmVideos;
    QAction* acCopyTitle;
    QAction* acCopyURL;
    QAction* acOpenURL;
    QAction* acSelectAll;
    QAction* acUnselectAll;
    TLangTranslator* siLang1;

private:
    void btnOkClick();
    void btnCancelClick();
    void acCopyTitleExecute();
    void acCopyURLExecute();
    void acOpenURLExecute();
    void acSelectAllExecute();
    void acUnselectAllExecute();
    void chAllClick();
    void lvVideosClick();
    void lvVideosSelectItem();
    void pmVideosPopup();
    void siLang1ChangeLanguage();
    void CopySelected(bool urls);
    void SetAllRows(Qt::CheckState state);

    TDownloadingInfo* Job = nullptr; ///< the list job being shown; not owned
    bool UpdatingAllBox = false;     ///< the dialog itself is setting chAll
    bool m_filling = false;          ///< rows are being added or set all at once
};
