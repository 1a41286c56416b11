// The maker's web host, behind the update manifest, the solutions page, the product pages
// and the toolbar's links.
#pragma once

inline constexpr char16_t MakerHost[] = u"www.varnelo.example";
