// Reading one parameter out of the query string of an address.
#include "resolver/text/urlparam.h"

#include "resolver/text/percentdecoding.h"

// "?name=" is tried before "&name=". For example, "...?p=ABC&x=1" with name "p" yields "ABC".
WideString GetUrlParam(WideStringView address, WideStringView name) {
    WideString key = u"?";
    key.append(name).push_back(u'=');
    std::size_t pos = address.find(key);
    if (pos == WideStringView::npos) {
        key[0] = u'&';
        pos = address.find(key);
    }
    if (pos == WideStringView::npos)
        return {};
    WideStringView value = address.substr(pos + key.size());
    // The value is cut at "#" only when no "&" follows it. So "?v=a#b&c" yields "a#b", while
    // "?v=a#b" yields "a".
    if (const auto amp = value.find(u'&'); amp != WideStringView::npos)
        value = value.substr(0, amp);
    else if (const auto hash = value.find(u'#'); hash != WideStringView::npos)
        value = value.substr(0, hash);
    return UrlDecodeUtf8(value);
}
