// TfrmYouTubePlaylist: the playlist selection dialog. The least window with its entry point,
// until the dialog itself is built.
#pragma once

#include <QDialog>

class TDownloadingInfo;

class TfrmYouTubePlaylist final : public QDialog {
public:
    explicit TfrmYouTubePlaylist(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("frmYouTubePlaylist"));
    }
    TfrmYouTubePlaylist(const TfrmYouTubePlaylist&) = delete;
    TfrmYouTubePlaylist& operator=(const TfrmYouTubePlaylist&) = delete;

    int ShowPlaylist(TDownloadingInfo& record);
};
