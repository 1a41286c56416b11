// Picking text out of HTML pages: the text between two markers, entities, the page title.
#pragma once

#include "platform/text/text.h"

/// The text between the first `startMarker` and the first `endMarker` after it. The
/// markers are found ignoring the case of ASCII letters; the text is returned as it
/// stands in `text`. Empty when either marker is missing.
WideString GetTextBetween(WideStringView text, WideStringView startMarker, WideStringView endMarker);

/// Decodes "&amp;", "&quot;", "&#039;", "&lt;" and "&gt;", in that order, each everywhere
/// in the text; no other entity is touched.
WideString DecodeEntities(WideString text);

/// Drops everything up to and including the first "YouTube - "; the title is returned
/// unchanged when it has no such prefix.
WideString CleanTitle(WideString title);
