// Replacing every occurrence of a piece of text, in one pass over the text.
#pragma once

#include "platform/text/text.h"

/// `text` with every occurrence of `from` (searched from left to right, without overlaps)
/// replaced by `to`. A replacement is never searched again. Linear in the size of the text,
/// however many occurrences there are. `from` must not be empty.
WideString ReplaceAll(WideStringView text, WideStringView from, WideStringView to);
