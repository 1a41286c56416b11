// Reading the update manifest: positions, absent elements, errors and hostile documents.
#include "frontend/update/updatemanifest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

/// "<Version>1.0.0.n</Version>" for n = 0 .. count-1.
QByteArray Versions(int count) {
    // Fills a Versions element to a given size, so index 19 exists only when count is at least 20.
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += "<Version>1.0.0." + QByteArray::number(i) + "</Version>";
    }
    return text;
}

class UpdateManifestTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Truncate makes a rewrite replace earlier content. The open is checked with EXPECT because
    // ASSERT cannot return a value from this function.
    QString Write(const QByteArray& content) {
        const QString path = m_folder.filePath(QStringLiteral("VRNUpdate.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Gives null when the document element is not VRNUpdate; unreadable documents throw
    // TManifestError.
    std::unique_ptr<IXMLVRNUpdateType> Load(const QByteArray& content) {
        return LoadUpdateManifest(Write(content));
    }

    QTemporaryDir m_folder;
};

// Order inside a KeyRecord does not matter: the second record has its Link before its Key.
TEST_F(UpdateManifestTest, ReadsVersionsAndKeyRecordsInDocumentOrder) {
    const auto root =
        Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VRNUpdate>\n  <Versions>" + Versions(22) +
             "</Versions>\n"
             "  <KeyRecord><Key>VRN-KEY-ALPHA-0001</Key><Link>http://a.example/x</Link></KeyRecord>\n"
             "  <KeyRecord><Link>http://b.example/y</Link><Key>VRN-KEY-BETA-0002</Key></KeyRecord>\n"
             "</VRNUpdate>\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Versions().Count(), 22);
    EXPECT_EQ(root->Versions().Version(0).toStdString(), "1.0.0.0");
    EXPECT_EQ(root->Versions().Version(19).toStdString(), "1.0.0.19");
    ASSERT_EQ(root->KeyRecord().Count(), 2);
    EXPECT_EQ(root->KeyRecord().Item(0).Key().toStdString(), "VRN-KEY-ALPHA-0001");
    EXPECT_EQ(root->KeyRecord().Item(0).Link().toStdString(), "http://a.example/x");
    EXPECT_EQ(root->KeyRecord().Item(1).Key().toStdString(), "VRN-KEY-BETA-0002");
    EXPECT_EQ(root->KeyRecord().Item(1).Link().toStdString(), "http://b.example/y");
}

// Indices are checked against Count at both ends, so 19 of 19 and -1 throw instead of giving an
// empty string; the same holds for KeyRecord items.
TEST_F(UpdateManifestTest, AnIndexAtTheCountIsAReadError) {
    const auto root = Load("<VRNUpdate><Versions>" + Versions(19) +
                           "</Versions><KeyRecord><Key>k</Key></KeyRecord></VRNUpdate>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Versions().Count(), 19);
    EXPECT_EQ(root->Versions().Version(18).toStdString(), "1.0.0.18");
    EXPECT_THROW(root->Versions().Version(19), TManifestError);
    EXPECT_THROW(root->Versions().Version(-1), TManifestError);
    EXPECT_THROW(root->KeyRecord().Item(1), TManifestError);
}

// Only Version children of the first Versions element count; comments, other elements and
// processing instructions are skipped, and the second Versions is ignored. KeyRecord counts only
// as a direct child of the root, so the one nested inside Comment is not listed.
TEST_F(UpdateManifestTest, OnlyVersionElementsCountAsPositions) {
    const auto root = Load("<VRNUpdate><Other/><Versions>\n"
                           "  <Version>1.0.0.0</Version>\n"
                           "  <!-- <Version>9.9.9.9</Version> -->\n"
                           "  <Beta>7.7.7.7</Beta>\n"
                           "  <?note?>\n"
                           "  <Version>2.0.0.0</Version>\n"
                           "</Versions><Versions><Version>5.5.5.5</Version></Versions>"
                           "<Comment><KeyRecord><Key>nested</Key></KeyRecord></Comment>"
                           "<KeyRecord><Key>top</Key></KeyRecord></VRNUpdate>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Versions().Count(), 2);
    EXPECT_EQ(root->Versions().Version(1).toStdString(), "2.0.0.0");
    ASSERT_EQ(root->KeyRecord().Count(), 1);
    EXPECT_EQ(root->KeyRecord().Item(0).Key().toStdString(), "top");
}

// Without a Versions element the count is 0. A KeyRecord lacking Key or Link reads that part as an
// empty string instead of throwing.
TEST_F(UpdateManifestTest, AbsentElementsReadAsEmpty) {
    const auto root = Load("<VRNUpdate><KeyRecord><Key>only-key</Key></KeyRecord>"
                           "<KeyRecord><Link>only-link</Link></KeyRecord><KeyRecord/></VRNUpdate>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Versions().Count(), 0);
    EXPECT_THROW(root->Versions().Version(0), TManifestError);
    ASSERT_EQ(root->KeyRecord().Count(), 3);
    EXPECT_EQ(root->KeyRecord().Item(0).Key().toStdString(), "only-key");
    EXPECT_EQ(root->KeyRecord().Item(0).Link().toStdString(), "");
    EXPECT_EQ(root->KeyRecord().Item(1).Key().toStdString(), "");
    EXPECT_EQ(root->KeyRecord().Item(1).Link().toStdString(), "only-link");
    EXPECT_EQ(root->KeyRecord().Item(2).Key().toStdString(), "");
}

TEST_F(UpdateManifestTest, AManifestWithoutKeyRecordsHasAnEmptyList) {
    const auto root = Load("<VRNUpdate><Versions>" + Versions(20) + "</Versions></VRNUpdate>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->KeyRecord().Count(), 0);
}

TEST_F(UpdateManifestTest, AnotherDocumentElementGivesNoRootAndNoError) {
    std::unique_ptr<IXMLVRNUpdateType> root;
    // A different document element is not an error: the load returns null, and the check tests
    // rely on this for the AnotherRoot case.
    ASSERT_NO_THROW(root = Load("<Update><Versions>" + Versions(20) + "</Versions></Update>"));
    EXPECT_FALSE(root);
    // Names are compared exactly.
    EXPECT_FALSE(Load("<vrnupdate/>"));
}

TEST_F(UpdateManifestTest, TextIsTheElementsTextContentExactly) {
    const auto root =
        Load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
             "<VRNUpdate><Versions><Version><![CDATA[2.4]]>.&#x31;.50</Version></Versions>"
             "<KeyRecord><Key> K\xC4Y &amp; &lt;1&gt; </Key><Link>a<!-- x -->b</Link></KeyRecord>"
             "</VRNUpdate>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Versions().Version(0).toStdString(), "2.4.1.50");
    EXPECT_EQ(root->KeyRecord().Item(0).Key(), QStringLiteral(" K\u00C4Y & <1> "));
    EXPECT_EQ(root->KeyRecord().Item(0).Link().toStdString(), "ab");
}

TEST_F(UpdateManifestTest, AnElementHoldingElementsInsteadOfTextIsAReadError) {
    // Child elements inside a text element throw only when that element is read; a sibling such as
    // Link in the same record still reads.
    const auto root = Load("<VRNUpdate><Versions><Version>1.<b>0</b>.0.0</Version></Versions>"
                           "<KeyRecord><Key><i>k</i></Key><Link>l</Link></KeyRecord></VRNUpdate>");
    ASSERT_TRUE(root);
    EXPECT_THROW(root->Versions().Version(0), TManifestError);
    EXPECT_THROW(root->KeyRecord().Item(0).Key(), TManifestError);
    EXPECT_EQ(root->KeyRecord().Item(0).Link().toStdString(), "l");
}

struct RefusedCase {
    const char* name;
    QByteArray content;
    // Each case expects the file path and this substring somewhere in error.what().
    const char* reason; ///< part of the error message
};

class RefusedManifestTest : public UpdateManifestTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedManifestTest, RaisesAnErrorNamingTheFile) {
    const QString path = Write(GetParam().content);
    try {
        // FAIL is reached only when no TManifestError was thrown.
        LoadUpdateManifest(path);
        FAIL() << "no error";
    } catch (const TManifestError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

// Malformed documents give "cannot be read", and every document carrying a DOCTYPE is refused with
// a message naming DOCTYPE, whatever it declares. TooLarge holds a comment of MaximumManifestSize
// bytes plus its tags, so the file is over the limit by the length of the markup.
INSTANTIATE_TEST_SUITE_P(
    Documents, RefusedManifestTest,
    testing::Values(
        RefusedCase{"Empty", "", "cannot be read"},
        RefusedCase{"NotClosed", "<VRNUpdate><Versions>", "cannot be read"},
        RefusedCase{"HtmlErrorPage", "<html><body><h1>404 Not Found</h1><br></body></html>",
                    "cannot be read"},
        RefusedCase{"TwoRoots", "<VRNUpdate/><VRNUpdate/>", "cannot be read"},
        RefusedCase{"UndeclaredEntity", "<VRNUpdate><Versions><Version>&v;</Version></Versions></VRNUpdate>",
                    "cannot be read"},
        RefusedCase{"InternalEntity",
                    "<!DOCTYPE VRNUpdate [<!ENTITY v \"9.9.9.9\">]>"
                    "<VRNUpdate><Versions><Version>&v;</Version></Versions></VRNUpdate>",
                    "DOCTYPE"},
        RefusedCase{
            "EntityExpansion",
            "<!DOCTYPE VRNUpdate [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
            "<VRNUpdate><KeyRecord><Key>&f;&f;&f;&f;&f;&f;&f;&f;</Key></KeyRecord></VRNUpdate>",
            "DOCTYPE"},
        RefusedCase{"ExternalFileEntity",
                    "<!DOCTYPE VRNUpdate [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                    "<VRNUpdate><KeyRecord><Key>&x;</Key></KeyRecord></VRNUpdate>",
                    "DOCTYPE"},
        RefusedCase{"ExternalDtd", "<!DOCTYPE VRNUpdate SYSTEM \"http://127.0.0.1:9/x.dtd\"><VRNUpdate/>",
                    "DOCTYPE"},
        RefusedCase{"TooLarge", "<VRNUpdate><!--" + QByteArray(MaximumManifestSize, 'x') + "--></VRNUpdate>",
                    "larger than"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateManifestTest, AMissingFileIsAnError) {
    EXPECT_THROW(LoadUpdateManifest(m_folder.filePath(QStringLiteral("none.xml"))), TManifestError);
}

TEST(ManifestInterfaces, CarryTheirIdentifiers) {
    // The four interface identifiers are fixed; GuidToString gives the braced, upper-case form
    // compared here.
    EXPECT_EQ(GuidToString(IXMLVRNUpdateType::Identifier), "{D878C4FD-B0A3-4676-BEDE-078CE12BB3A2}");
    EXPECT_EQ(GuidToString(IXMLVersionsType::Identifier), "{FEFFE7E7-88BD-4268-96E3-4270B87535CA}");
    EXPECT_EQ(GuidToString(IXMLKeyRecordType::Identifier), "{35D3E267-C8AD-4050-B5B6-F0413CA261AA}");
    EXPECT_EQ(GuidToString(IXMLKeyRecordTypeList::Identifier), "{8C361509-E35F-4C5D-9B96-9C93BD8BE134}");
}

} // namespace
