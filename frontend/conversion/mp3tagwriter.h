// Writing a job's ID3 tags into an MP3 result through the tag editor component.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/com/variant.h"

class TBasicInfo;
class TDownloadingInfo;
class TID3ComTag;

/// The first pass: the seven tag values of record, then an ID3v1 and an ID3v2 tag. What
/// the tag editor answers is not examined: a file it cannot tag stays as it was. Raises
/// EOleServerError when the tag editor cannot be created.
void WriteTextTags(const QString& path, const TBasicInfo& record);

/// The second pass: the video's picture as type 0 (other) and the list's cover as type 3
/// (front cover), then both tags again.
void WritePictureTags(const QString& path, const TDownloadingInfo& record);

/// The attached-picture frame of pictureType, created when missing, with picture's bytes
/// (left out when picture holds none), the MIME type "image/jpg" and the picture type.
void SetPictureFrame(TID3ComTag& tag, const VARIANT& picture, std::int32_t pictureType);
