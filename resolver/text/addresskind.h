// The kinds of site page an address can denote, and the classifier that tells them apart.
#pragma once

#include <cstdint>

#include "platform/text/text.h"

/// Address kinds; the numbers are part of the component interface (the playlist
/// object's GetType returns them).
enum AddressKind : std::int32_t {
    ADDR_UNKNOWN = -1,            ///< not a site address, or one of no known kind
    ADDR_UNSUPPORTED = -2,        ///< a site page the system does not handle (groups, friends, ...)
    ADDR_VIDEO = 0,               ///< a single video page
    ADDR_PLAYLIST = 1,            ///< a playlist page
    ADDR_RESPONSES = 2,           ///< the video responses to a video
    ADDR_USER = 256,              ///< a user's channel page
    ADDR_PROFILE_VIDEOS = 257,    ///< a profile page showing the user's videos
    ADDR_PROFILE_PLAYLISTS = 258, ///< a profile page showing the user's playlists
    ADDR_PROFILE_FAVORITES = 259, ///< a profile page showing the user's favourites
};

/// Tells which kind of page the address denotes, by case-sensitive keywords anywhere in
/// the address and by its query parameters, tested in a fixed order. Callers pass the
/// address through UnescapeReserved first.
AddressKind ClassifyAddress(WideStringView address);
