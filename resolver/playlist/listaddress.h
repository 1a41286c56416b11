// The addresses the playlist object asks for: the normalised list address, data-feed pages,
// the profile entry, and the HTML list pages the scraper walks through.
#pragma once

#include <cstdint>

#include "platform/text/text.h"
#include "resolver/text/addresskind.h"

/// Entries per data-feed page.
inline constexpr std::int32_t FeedPageSize = 50;

/// Drops everything before the first "youtube" and puts "http://www." in front, so that
/// addresses differing only in scheme or sub-domain, or lacking both, take one form. An
/// address without "youtube" is returned unchanged.
WideString NormaliseListAddress(WideStringView address);

/// The text after the first "user/" up to the first "/", "#", "?" or "&" after it (to the
/// end when none follows); empty when the address holds no "user/".
WideString UserNameFromPath(WideStringView address);

/// The value as it may stand in an address: ASCII letters, digits and "-._~" stay, every
/// other character goes as percent-escaped UTF-8. Used for decoded query values, so that
/// a value holding "&", "?", "#" or "/" cannot change the request.
WideString EscapeAddressValue(WideStringView value);

/// The data-feed address of the list (page size and start index not yet added), chosen by
/// kind; empty for the kinds that have no feed (video, unknown, unsupported).
WideString FeedBaseAddress(AddressKind kind, WideStringView address);

/// base + "?max-results=50&start-index=" + start (1-based index of the page's first entry).
WideString FeedPageAddress(WideStringView base, std::int32_t start);

/// The user a list belongs to, ready to stand in an address: the path text after "user/"
/// for a channel (kept as written), the escaped parameter "user" for the profile kinds
/// 257 to 259; empty for other kinds.
WideString ListUserOf(AddressKind kind, WideStringView address);

/// The user whose profile entry carries the list's cover: ListUserOf for a channel, its
/// uploads and its favourites; empty for a user's playlists and the other kinds.
WideString CoverUserOf(AddressKind kind, WideStringView address);

/// The data-feed address of a user's profile entry; `user` as ListUserOf gives it.
WideString ProfileEntryAddress(WideStringView user);

/// The first HTML page the scraper reads: the address itself, except for a user's channel,
/// which becomes the profile page listing the user's videos.
WideString FirstListPageAddress(AddressKind kind, WideStringView address);

/// The page after `pagesRead` pages: "&page=N" (N = pagesRead + 1) for a playlist,
/// "&start=N" (N = entries gathered so far) for uploads and favourites, and the first
/// page itself for the other kinds.
WideString NextListPageAddress(AddressKind kind, WideStringView firstPage, std::int32_t pagesRead,
                               std::int32_t entries);
