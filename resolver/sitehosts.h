// Host names of the video site that the resolver asks; the site simulator's scenario
// defaults mirror them.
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

} // namespace sitehosts
