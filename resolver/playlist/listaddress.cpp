// Addresses of the data feed, of the profile entry and of the HTML list pages.
#include "resolver/playlist/listaddress.h"

#include <string>

#include "resolver/sitehosts.h"
#include "resolver/text/urlparam.h"

namespace {

constexpr WideStringView SiteKeyword = u"youtube";

WideString FeedHostAddress() {
    return WideString(u"http://") + sitehosts::FeedHost;
}

// std::to_string gives ASCII digits (and "-" for a negative), widened unit by unit; for example 51
// becomes u"51".
WideString Number(std::int32_t n) {
    const std::string digits = std::to_string(n);
    return WideString(digits.begin(), digits.end());
}

} // namespace

WideString NormaliseListAddress(WideStringView address) {
    const std::size_t at = address.find(SiteKeyword);
    if (at == WideStringView::npos)
        return WideString(address);
    return WideString(u"http://www.") + WideString(address.substr(at));
}

WideString UserNameFromPath(WideStringView address) {
    constexpr WideStringView marker = u"user/";
    const std::size_t at = address.find(marker);
    if (at == WideStringView::npos)
        return {};
    const WideStringView rest = address.substr(at + marker.size());
    // find_first_of gives npos when no stop character follows, and substr then runs to the end;
    // for example ".../user/abc?x=1" gives "abc", and ".../user/abc" gives "abc" too.
    return WideString(rest.substr(0, rest.find_first_of(u"/#?&")));
}

WideString EscapeAddressValue(WideStringView value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    WideString escaped;
    // Escaping works on UTF-8 bytes, so a non-ASCII character becomes several escapes; for example
    // "é" is C3 A9 and becomes "%C3%A9", and "a b" becomes "a%20b".
    for (unsigned char byte : WideToUtf8(value)) {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            escaped += static_cast<char16_t>(byte);
        } else {
            escaped += u'%';
            // The high half of the byte comes first, then the low half; for example "&" (0x26)
            // gives "%" "2" "6".
            escaped += static_cast<char16_t>(Hex[byte >> 4]);
            escaped += static_cast<char16_t>(Hex[byte & 0xF]);
        }
    }
    return escaped;
}

WideString ListUserOf(AddressKind kind, WideStringView address) {
    switch (kind) {
    case ADDR_USER:
        return UserNameFromPath(address);
    case ADDR_PROFILE_VIDEOS:
    case ADDR_PROFILE_PLAYLISTS:
    case ADDR_PROFILE_FAVORITES:
        return EscapeAddressValue(GetUrlParam(address, u"user"));
    default:
        return {};
    }
}

WideString CoverUserOf(AddressKind kind, WideStringView address) {
    return kind == ADDR_PROFILE_PLAYLISTS ? WideString() : ListUserOf(kind, address);
}

WideString FeedBaseAddress(AddressKind kind, WideStringView address) {
    const WideString api = FeedHostAddress() + u"/feeds/api/";
    switch (kind) {
    case ADDR_PLAYLIST:
        // For example p=AB yields host + "/feeds/api/playlists/AB"; an empty parameter leaves the
        // path ending in "playlists/".
        return api + u"playlists/" + EscapeAddressValue(GetUrlParam(address, u"p"));
    case ADDR_RESPONSES:
        return api + u"videos/" + EscapeAddressValue(GetUrlParam(address, u"v")) + u"/responses";
    case ADDR_USER:
    case ADDR_PROFILE_VIDEOS:
        // A channel and its uploads view share one feed; only the way the user is found differs.
        return api + u"users/" + ListUserOf(kind, address) + u"/uploads";
    case ADDR_PROFILE_PLAYLISTS:
        return api + u"users/" + ListUserOf(kind, address) + u"/playlists";
    case ADDR_PROFILE_FAVORITES:
        return api + u"users/" + ListUserOf(kind, address) + u"/favorites";
    default:
        return {};
    }
}

WideString FeedPageAddress(WideStringView base, std::int32_t start) {
    // ReadFeed steps start by FeedPageSize from 1, so its pages ask for start-index 1, 51, 101 and
    // so on.
    return WideString(base) + u"?max-results=" + Number(FeedPageSize) + u"&start-index=" + Number(start);
}

WideString ProfileEntryAddress(WideStringView user) {
    return FeedHostAddress() + u"/feeds/api/users/" + WideString(user);
}

WideString FirstListPageAddress(AddressKind kind, WideStringView address) {
    if (kind != ADDR_USER)
        return WideString(address);
    // The name taken from the path goes in unescaped; for example ".../user/abc" becomes
    // BaseAddress + "/profile?user=abc&view=videos".
    return WideString(sitehosts::BaseAddress) + u"/profile?user=" + UserNameFromPath(address) +
           u"&view=videos";
}

WideString NextListPageAddress(AddressKind kind, WideStringView firstPage, std::int32_t pagesRead,
                               std::int32_t entries) {
    switch (kind) {
    case ADDR_PLAYLIST:
        // This is joined with "&" onto the address's own query; after one page read it asks for
        // "&page=2".
        return WideString(firstPage) + u"&page=" + Number(pagesRead + 1);
    case ADDR_USER:
    case ADDR_PROFILE_VIDEOS:
    case ADDR_PROFILE_FAVORITES:
        // The offset is the count gathered so far, so after 20 entries it asks for "&start=20".
        return WideString(firstPage) + u"&start=" + Number(entries);
    default:
        return WideString(firstPage);
    }
}
