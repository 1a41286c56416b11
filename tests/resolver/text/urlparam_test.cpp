// Tests of reading one query parameter out of an address.
#include "resolver/text/urlparam.h"

#include <gtest/gtest.h>

namespace {

struct ParamCase {
    const char16_t* address;
    const char16_t* name;
    const char16_t* expected;
};

class GetUrlParamTest : public testing::TestWithParam<ParamCase> {};

TEST_P(GetUrlParamTest, FindsCutsAndDecodes) {
    EXPECT_EQ(GetUrlParam(GetParam().address, GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetUrlParamTest,
                         testing::Values(ParamCase{u"a?v=x%20y+z&b=1", u"v", u"x y z"},
                                         ParamCase{u"a?b=1&v=q#t", u"v", u"q"}, // no "&" after it: cut at "#"
                                         ParamCase{u"a?v=q#t&b=1", u"v",
                                                   u"q#t"},                   // an "&" after it wins over "#"
                                         ParamCase{u"a?v=abc", u"v", u"abc"}, // runs to the end
                                         ParamCase{u"a?v=%C3%A9", u"v", u"\u00e9"}, // UTF-8 escapes
                                         ParamCase{u"a?v=", u"v", u""},             // present but empty
                                         ParamCase{u"a?b=1", u"v", u""},            // absent
                                         ParamCase{u"a?V=1", u"v", u""},            // case-sensitive
                                         ParamCase{u"a?vv=1&v=2", u"v", u"2"}, // a longer name is not a match
                                         ParamCase{u"a?x=1&v=first&v=second", u"v", u"first"},
                                         // "?name=" is searched before "&name=", wherever it is.
                                         ParamCase{u"a?b=1&v=amp#?v=hash", u"v", u"hash"},
                                         // The first match anywhere wins, also inside another value.
                                         ParamCase{u"a?next=%2F&c=d?v=inner&v=outer", u"v", u"inner"},
                                         ParamCase{u"?status=ok&title=A+%C3%A9", u"title", u"A \u00e9"},
                                         ParamCase{u"", u"v", u""}));

} // namespace
