// The maker's list of product pages.
#include "frontend/update/productpages.h"

#include <array>

#include "frontend/shell/makerhost.h"

namespace {

QString MakerAddress(const QString& path) {
    return QStringLiteral("http://") + QString::fromUtf16(MakerHost) + path;
}

// Index = product number. The maker's other programs have no page of their own here yet.
constexpr std::array<const char16_t*, 20> ProductPages{
    u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",
    u"", u"", u"", u"", u"", u"", u"", u"", u"", u"/products/sonvale.htm"};

} // namespace

QString UpdateManifestAddress() {
    return MakerAddress(QStringLiteral("/update/VRNUpdate.xml"));
}

QString ProductPageAddress(std::int32_t productNumber) {
    if (productNumber >= 0 && static_cast<std::size_t>(productNumber) < ProductPages.size()) {
        const QString page = QString::fromUtf16(ProductPages[static_cast<std::size_t>(productNumber)]);
        if (!page.isEmpty()) {
            return MakerAddress(page);
        }
    }
    return MakerAddress(QStringLiteral("/"));
}
