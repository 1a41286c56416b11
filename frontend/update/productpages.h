// The maker's web addresses the update check uses: the manifest and the product pages.
#pragma once

#include <cstdint>

#include <QString>

/// "http://" + the maker's host + "/update/VRNUpdate.xml".
QString UpdateManifestAddress();

/// The product page of the maker's program with that product number (19: this program);
/// the maker's home page for a number the list does not hold.
QString ProductPageAddress(std::int32_t productNumber);
