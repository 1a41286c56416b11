// Reading one parameter out of the query string of an address.
#pragma once

#include "platform/text/text.h"

/// The decoded value of the query parameter `name`: found after "?name=" or else after
/// "&name=" (case-sensitive, first match anywhere in the address), running to the first
/// "&" or, when there is none, to the first "#", then passed through UrlDecodeUtf8.
/// Empty when the parameter is absent.
WideString GetUrlParam(WideStringView address, WideStringView name);
