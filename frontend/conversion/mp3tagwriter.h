// Writing a job's ID3 tags into an MP3 result through the tag editor component.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/com/variant.h"

class TBasicInfo;
class TDownloadingInfo;
class TID3ComTag;

/// The first pass: the seven tag values of record, then an ID3v1 and an ID3v2 tag. Returns
/// S_OK, or the tag editor's first failure of linking the file or saving a tag (the file
/// is then as it was before that save). Raises EOleServerError when the tag editor cannot
/// be created.
HRESULT WriteTextTags(const QString& path, const TBasicInfo& record);

/// The second pass: the video's picture as type 0 (other) and the list's cover as type 3
/// (front cover), then both tags again. Returns as WriteTextTags.
HRESULT WritePictureTags(const QString& path, const TDownloadingInfo& record);

/// The attached-picture frame of pictureType, created when missing, with picture's bytes
/// (left out when picture holds none), the MIME type "image/jpg" and the picture type.
void SetPictureFrame(TID3ComTag& tag, const VARIANT& picture, std::int32_t pictureType);
