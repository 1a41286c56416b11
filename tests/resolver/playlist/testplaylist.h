// The playlist object with its readers and fields opened up and its Progress event recorded,
// for the tests that read lists from the site simulator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resolver/playlist/youtubeplaylist.h"
#include "tests/resolver/playlist/testvideoobject.h"

class TestPlayList : public CYoutubePlayList {
public:
    using CYoutubePlayList::FindCoverUrl;
    using CYoutubePlayList::m_aLinkDurations;
    using CYoutubePlayList::m_aLinkTitles;
    using CYoutubePlayList::m_aLinkUrls;
    using CYoutubePlayList::m_strCoverUrl;
    using CYoutubePlayList::m_strErrorBox;
    using CYoutubePlayList::m_strProxy;
    using CYoutubePlayList::m_strTitle;
    using CYoutubePlayList::ReadFeed;
    using CYoutubePlayList::ScrapePages;

    void Fire(std::int32_t value, std::int16_t* cancel) override {
        events.push_back(value);
        if (cancelWhen && cancelWhen(value, static_cast<int>(events.size()) - 1))
            *cancel = -1;
    }

    /// The cover lookup gets the test's video object unless a test says otherwise.
    HRESULT CreateVideoObject(IHttpVideoDownload** ppVideo) override {
        return createVideo ? createVideo(ppVideo) : CYoutubePlayList::CreateVideoObject(ppVideo);
    }

    void UseProxy(const std::string& proxy) {
        Bstr name(NarrowToWide(proxy));
        EXPECT_EQ(SetProxy(name.Get()), S_OK);
    }
    LONG Count() {
        LONG count = -1;
        EXPECT_EQ(GetLinksCount(&count), S_OK);
        return count;
    }
    WideString Title() {
        BSTR text = nullptr;
        EXPECT_EQ(GetTitle(&text), S_OK);
        return Bstr::Attach(text).Str();
    }
    WideString ErrorBox() {
        BSTR text = nullptr;
        EXPECT_EQ(GetErrorBox(&text), S_OK);
        return Bstr::Attach(text).Str();
    }
    WideString LinkUrl(LONG index) {
        BSTR text = nullptr;
        EXPECT_EQ(GetLinkURL(index, &text), S_OK);
        return Bstr::Attach(text).Str();
    }
    WideString LinkTitle(LONG index) {
        BSTR text = nullptr;
        EXPECT_EQ(GetLinkTitle(index, &text), S_OK);
        return Bstr::Attach(text).Str();
    }
    double LinkDuration(LONG index) {
        double value = -1;
        EXPECT_EQ(GetLinkDuration(index, &value), S_OK);
        return value;
    }

    std::vector<std::int32_t> events;
    /// Answers, for each event (value, 0-based number), whether to cancel.
    std::function<bool(std::int32_t, int)> cancelWhen;
    std::function<HRESULT(IHttpVideoDownload**)> createVideo = TestVideoObject::Create;
};
