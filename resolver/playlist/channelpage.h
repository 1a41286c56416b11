// What the scraper cuts out of the site's HTML list pages: title, error text, the announced
// number of videos, and the entries with their addresses, titles and run times.
#pragma once

#include <cstdint>

#include "platform/text/text.h"
#include "resolver/playlist/linkarrays.h"

/// The text of the page's first "<h1>" element with entities decoded; when that is empty,
/// the "<title>" element's, decoded and without the site's "YouTube - " prefix.
WideString ListPageTitle(WideStringView page);

/// The site's error text: the contents of its error box (not decoded); empty without one.
WideString ErrorBoxText(WideStringView page);

/// The number of videos the page announces in its item-count span; 0 when it has none.
std::int32_t AnnouncedVideoCount(WideStringView page);

/// Seconds of a run-time text such as `abc">4:07`: the number between the first ">" and
/// the ":" after it, times 60, plus the number its last two characters make; a text that
/// ends in ">H:MM:SS" is an hour or more long and counts its hours too (">1:02:03" is 3723).
double RunTimeSeconds(WideStringView runTime);

/// Appends the videos of one list page: each title link with the run time before it.
/// Stops at the first title link without an address and at an entry whose address is the
/// list's first (the site wrapped around to the start). Addresses get `baseAddress` in
/// front; titles are entity-decoded. Linear in the size of the page.
void ScrapeVideoItems(WideStringView page, WideStringView baseAddress, const LinkArrays& links);

/// Appends the playlists of a user's playlists page (duration 0.0 each), with the same
/// stop rules. A playlist's title is its link's text: from the first ">" in the link up
/// to the next "<", or to the end of the link when no tag follows.
void ScrapePlaylistBlocks(WideStringView page, WideStringView baseAddress, const LinkArrays& links);

/// Removes every entry whose address (compared exactly) an earlier entry has, with its
/// title and duration; the order of the others stays.
void RemoveDuplicateLinks(const LinkArrays& links);
