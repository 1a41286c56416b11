// Cover pictures of the yt-dlp engine: fetched through the proxy, and made into a JPEG
// when the site serves WebP, which not every player shows as a tag picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class CoverFetch { Ok, Failed, Cancelled };

/// Reads the picture at url through proxy ("host:port", empty for none) into *bytes.
/// onPercent gets 0-100 (0 throughout when the length is unknown) and returns true to
/// stop. A transfer without a byte for the stall limit fails; *failure says why.
CoverFetch FetchCoverPicture(const std::string& url, const std::string& proxy,
                             const std::function<bool(std::int32_t percent)>& onPercent,
                             std::vector<std::uint8_t>* bytes, std::string* failure);

/// A WebP picture re-encoded as a baseline JPEG; any other picture unchanged. False
/// (bytes untouched) when a WebP picture cannot be decoded.
bool MakeCoverPlayable(std::vector<std::uint8_t>* bytes);
