// Defaults of the job record.
#include "frontend/jobs/downloadinginfo.h"

#include <QDate>

#include "packages/wrappers/vidrakewrappers.h"
#include "platform/sitehosts.h"

QString DefaultTagComment() {
    return QStringLiteral("http://") + QString::fromUtf16(sitehosts::MakerHost);
}

TBasicInfo::TBasicInfo() : Year(QString::number(QDate::currentDate().year())), Comment(DefaultTagComment()) {}

TDownloadingInfo::TDownloadingInfo() {
    VideoPicture.vt = VT_NULL;
    PlaylistPicture.vt = VT_NULL;
}

// Out of line, where the playlist wrapper is a complete type.
TDownloadingInfo::~TDownloadingInfo() = default;
