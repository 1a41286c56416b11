// Host names of the video site and of the maker's web server: defined once, used by
// the resolver, the program and (mirrored in its scenario defaults) the site simulator.
#pragma once

namespace sitehosts {

/// The site's main host, with the "www." prefix.
inline constexpr char16_t MainHost[] = u"www.youtube.com";
/// The same domain without "www.".
inline constexpr char16_t BareHost[] = u"youtube.com";
/// Host of the site's data-feed service.
inline constexpr char16_t FeedHost[] = u"gdata.youtube.com";
/// Scheme and host put in front of the relative addresses of list pages.
inline constexpr char16_t BaseAddress[] = u"http://www.youtube.com";
/// Host that serves video thumbnails.
inline constexpr char16_t ThumbnailHost[] = u"i.ytimg.com";
/// The maker's web host: update manifest, solutions page, product pages.
inline constexpr char16_t MakerHost[] = u"www.varnelo.example";

} // namespace sitehosts
