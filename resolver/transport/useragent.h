// The one user agent that both transport back-ends send.
#pragma once

inline constexpr char UserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; WOW64; Trident/4.0; Mozilla/4.0 (compatible; MSIE "
    "6.0; "
    "Windows NT 5.1; SV1) ; SLCC1; .NET CLR 2.0.50727; .NET CLR 3.5.21022; .NET CLR 1.1.4322; .NET CLR "
    "3.5.30729; .NET CLR 3.0.30618)";
