// Classifying site addresses by keyword and query parameters.
#include "resolver/text/addresskind.h"

#include "resolver/text/urlparam.h"

namespace {

// The search is for a case-sensitive substring anywhere in the text, so "YouTube.com" fails the
// "youtube" test.
bool Contains(WideStringView text, WideStringView keyword) {
    return text.find(keyword) != WideStringView::npos;
}

// A parameter written with an empty value ("?v=&") counts as absent, because only a non-empty
// decoded value passes.
bool HasParam(WideStringView address, WideStringView name) {
    return !GetUrlParam(address, name).empty();
}

// The view is matched exactly. Any other value, including a missing view (empty), gives
// ADDR_UNKNOWN.
AddressKind ClassifyProfileView(const WideString& view) {
    if (view == u"videos")
        return ADDR_PROFILE_VIDEOS;
    if (view == u"favorites")
        return ADDR_PROFILE_FAVORITES;
    if (view == u"playlists")
        return ADDR_PROFILE_PLAYLISTS;
    if (view == u"groups" || view == u"friends" || view == u"subscribers" || view == u"subscriptions")
        return ADDR_UNSUPPORTED;
    return ADDR_UNKNOWN;
}

} // namespace

// The first matching test wins. For example, "youtube.com/user/x?view=videos" is ADDR_USER,
// because "user/" is tested before "profile". A "watch" address without v falls through to the
// later tests.
AddressKind ClassifyAddress(WideStringView address) {
    if (!Contains(address, u"youtube"))
        return ADDR_UNKNOWN;
    // A keyword whose parameter is missing falls through to the next test.
    if (Contains(address, u"watch") && HasParam(address, u"v"))
        return ADDR_VIDEO;
    if (Contains(address, u"video_response_view_all") && HasParam(address, u"v"))
        return ADDR_RESPONSES;
    if (Contains(address, u"view_play_list") && HasParam(address, u"p"))
        return ADDR_PLAYLIST;
    // The "user/" test needs no parameter at all.
    if (Contains(address, u"user/"))
        return ADDR_USER;
    if (Contains(address, u"profile") && HasParam(address, u"user"))
        return ClassifyProfileView(GetUrlParam(address, u"view"));
    if (Contains(address, u"group/"))
        return ADDR_UNSUPPORTED;
    if (Contains(address, u"groups_videos") && HasParam(address, u"name"))
        return ADDR_UNSUPPORTED;
    if (Contains(address, u"groups_members") && HasParam(address, u"name"))
        return ADDR_UNSUPPORTED;
    return ADDR_UNKNOWN;
}
