// Building the element tree from the XML pull reader, and the scans over it.
#include "resolver/playlist/xmltree.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>

#include "resolver/playlist/memorystream.h"

namespace {

// Only the network ban is set: entity substitution (NOENT), DTD loading (DTDLOAD) and
// lifting the parser's size limits (HUGE) all stay off for untrusted pages.
constexpr int ReaderOptions = XML_PARSE_NONET;

// Watches the bytes before the root element for a document type declaration, so that a
// DTD is refused before the parser has read any of it. NUL bytes are skipped, which lets
// the same watch see the ASCII characters of UTF-16 text; comments and processing
// instructions are stepped over, so a "<!DOCTYPE" inside them is no declaration.
class CPrologWatch {
public:
    /// False once a declaration has started: the bytes must not reach the parser.
    bool Accept(const char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count && m_state != State::Done; ++i)
            Step(static_cast<unsigned char>(bytes[i]));
        return m_state != State::Refused;
    }
    bool Refused() const { return m_state == State::Refused; }

private:
    enum class State { Between, Open, Instruction, Bang, CommentOpen, Comment, Refused, Done };

    void Step(unsigned char c) {
        if (c == 0)
            return;
        switch (m_state) {
        case State::Between:
            if (c == '<')
                m_state = State::Open;
            break;
        case State::Open:
            m_state = c == '?' ? State::Instruction : c == '!' ? State::Bang : State::Done;
            m_previous = 0;
            break;
        case State::Instruction:
            if (c == '>' && m_previous == '?')
                m_state = State::Between;
            break;
        case State::Bang:
            m_state = c == '-' ? State::CommentOpen : (c == 'D' || c == 'd') ? State::Refused : State::Done;
            break;
        case State::CommentOpen:
            m_state = c == '-' ? State::Comment : State::Done;
            m_dashes = 0;
            break;
        case State::Comment:
            if (c == '>' && m_dashes >= 2)
                m_state = State::Between;
            m_dashes = c == '-' ? m_dashes + 1 : 0;
            break;
        case State::Refused:
        case State::Done:
            break;
        }
        m_previous = c;
    }

    State m_state = State::Between;
    unsigned char m_previous = 0;
    int m_dashes = 0;
};

struct ReaderInput {
    IStream* stream;
    CPrologWatch watch;
};

int ReadFromStream(void* context, char* buffer, int len) {
    if (len <= 0)
        return 0;
    auto* input = static_cast<ReaderInput*>(context);
    ULONG read = 0;
    const HRESULT hr = input->stream->Read(buffer, static_cast<ULONG>(len), &read);
    if (FAILED(hr) || !input->watch.Accept(buffer, read))
        return -1;
    return static_cast<int>(read);
}

int CloseStream(void*) {
    return 0;
}

// Keeps the parser's first complaint instead of letting it print to stderr.
void KeepFirstError(void* context, xmlErrorPtr error) {
    auto* text = static_cast<std::string*>(context);
    if (!text->empty() || !error || !error->message)
        return;
    *text = error->message;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
        text->pop_back();
    if (error->line > 0)
        *text += " (line " + std::to_string(error->line) + ")";
}

struct ReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

bool Text(const xmlChar* value, WideString& out) {
    if (!value)
        return false;
    out = Utf8ToWide(reinterpret_cast<const char*>(value));
    return true;
}

WideString OptionalText(const xmlChar* value) {
    return value ? Utf8ToWide(reinterpret_cast<const char*>(value)) : WideString();
}

// The reader says 14 for whitespace it considers significant; the platform reader has
// one whitespace type for all of it.
std::int32_t NodeTypeOf(int readerType) {
    return readerType == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ? XML_NODE_WHITESPACE : readerType;
}

bool ReadAttributes(xmlTextReaderPtr reader, CXmlNode& node) {
    if (xmlTextReaderHasAttributes(reader) != 1)
        return true;
    int more = xmlTextReaderMoveToFirstAttribute(reader);
    while (more == 1) {
        if (xmlTextReaderIsDefault(reader) != 1) {
            CXmlAttribute attribute;
            attribute.m_strPrefix = OptionalText(xmlTextReaderConstPrefix(reader));
            if (!Text(xmlTextReaderConstLocalName(reader), attribute.m_strLocalName) ||
                !Text(xmlTextReaderConstValue(reader), attribute.m_strValue))
                return false;
            node.m_attributes.push_back(std::move(attribute));
        }
        more = xmlTextReaderMoveToNextAttribute(reader);
    }
    xmlTextReaderMoveToElement(reader);
    return more == 0;
}

// The reader does not report the XML declaration as a node; the tree shows it as the
// platform reader would, from what the reader learnt of it.
bool StartsWithDeclaration(IStream* stream) {
    std::uint64_t start = 0;
    if (FAILED(stream->Seek(0, STREAM_SEEK_CUR, &start)))
        return false;
    char head[8] = {};
    ULONG read = 0;
    stream->Read(head, sizeof head, &read);
    stream->Seek(static_cast<std::int64_t>(start), STREAM_SEEK_SET, nullptr);
    std::string_view text(head, read);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text.starts_with("<?xml") && text.size() > 5 &&
           (text[5] == ' ' || text[5] == '\t' || text[5] == '\r' || text[5] == '\n');
}

CXmlNode DeclarationNode(xmlTextReaderPtr reader) {
    CXmlNode node;
    node.m_nType = XML_NODE_XML_DECLARATION;
    node.m_strLocalName = u"xml";
    if (const xmlChar* version = xmlTextReaderConstXmlVersion(reader))
        node.m_attributes.push_back({u"", u"version", OptionalText(version)});
    if (const xmlChar* encoding = xmlTextReaderConstEncoding(reader))
        node.m_attributes.push_back({u"", u"encoding", OptionalText(encoding)});
    const int standalone = xmlTextReaderStandalone(reader);
    if (standalone >= 0)
        node.m_attributes.push_back({u"", u"standalone", standalone ? u"yes" : u"no"});
    return node;
}

} // namespace

CXmlTree ParseXmlTree(const void* bytes, std::size_t count) {
    CMemoryStream stream(bytes, count);
    return ParseXmlStream(&stream);
}

CXmlTree ParseXmlStream(IStream* stream) {
    CXmlTree tree;
    tree.m_document.m_nType = XML_NODE_NONE;
    if (!stream) {
        tree.m_strError = "no input";
        return tree;
    }
    const bool declared = StartsWithDeclaration(stream);
    ReaderInput input{stream, {}};
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
        xmlReaderForIO(ReadFromStream, CloseStream, &input, nullptr, nullptr, ReaderOptions));
    if (!reader) {
        tree.m_strError = "the XML reader could not be created";
        return tree;
    }
    std::string parserError;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstError, &parserError);

    // Elements whose end tag has not come yet, outermost first. Each is the last child
    // of the one before it (or of the document), so the pointers stay valid while it is open.
    std::vector<CXmlNode*> open;
    auto append = [&](CXmlNode node) -> CXmlNode& {
        CXmlNode& parent = open.empty() ? tree.m_document : *open.back();
        parent.m_children.push_back(std::move(node));
        return parent.m_children.back();
    };
    auto fail = [&](std::string message) {
        tree.m_document.m_children.clear();
        tree.m_status = XmlParseStatus::Failed;
        tree.m_strError = std::move(message);
        return std::move(tree);
    };

    bool first = true;
    int more = 0;
    while ((more = xmlTextReaderRead(reader.get())) == 1) {
        if (first && declared)
            append(DeclarationNode(reader.get()));
        first = false;
        const int readerType = xmlTextReaderNodeType(reader.get());
        switch (readerType) {
        case XML_READER_TYPE_DOCUMENT_TYPE:
            return fail(DtdProhibitedError);
        case XML_READER_TYPE_ELEMENT: {
            CXmlNode node;
            node.m_nType = XML_NODE_ELEMENT;
            node.m_strPrefix = OptionalText(xmlTextReaderConstPrefix(reader.get()));
            if (!Text(xmlTextReaderConstLocalName(reader.get()), node.m_strLocalName))
                return fail("an element name could not be read");
            const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
            if (!ReadAttributes(reader.get(), node))
                return fail("an attribute of <" + WideToUtf8(node.m_strLocalName) + "> could not be read");
            CXmlNode& added = append(std::move(node));
            if (!empty)
                open.push_back(&added);
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            if (!open.empty())
                open.pop_back();
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_COMMENT:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            CXmlNode node;
            node.m_nType = NodeTypeOf(readerType);
            if (!Text(xmlTextReaderConstValue(reader.get()), node.m_strValue))
                return fail("the value of a node could not be read");
            append(std::move(node));
            break;
        }
        case XML_READER_TYPE_PROCESSING_INSTRUCTION: {
            CXmlNode node;
            node.m_nType = XML_NODE_PROCESSING_INSTRUCTION;
            if (!Text(xmlTextReaderConstLocalName(reader.get()), node.m_strLocalName))
                return fail("the name of a processing instruction could not be read");
            node.m_strValue = OptionalText(xmlTextReaderConstValue(reader.get()));
            append(std::move(node));
            break;
        }
        default: {
            CXmlNode node;
            node.m_nType = readerType;
            append(std::move(node));
            break;
        }
        }
    }

    if (input.watch.Refused())
        return fail(DtdProhibitedError);
    if (more == 0 && open.empty()) {
        tree.m_status = XmlParseStatus::Complete;
        return tree;
    }
    // The input broke off or went wrong: keep only what was closed before the fault.
    if (!open.empty())
        tree.m_document.m_children.pop_back();
    tree.m_status = XmlParseStatus::Truncated;
    tree.m_strError =
        parserError.empty() ? std::string("the XML ends before its elements are closed") : parserError;
    return tree;
}

namespace {

// One scan of a node's children with the node's cursor, as described in the header.
template <class Match> CXmlNode* Scan(CXmlNode* node, bool bContinue, Match match) {
    if (!node)
        return nullptr;
    auto& children = node->m_children;
    for (std::size_t i = bContinue ? node->m_nChildCursor : 0; i < children.size(); ++i) {
        if (match(children[i])) {
            node->m_nChildCursor = i + 1;
            return &children[i];
        }
    }
    node->m_nChildCursor = children.size();
    return nullptr;
}

} // namespace

CXmlNode* FindChild(CXmlNode* node, WideStringView localName, bool bContinue) {
    return Scan(node, bContinue, [&](const CXmlNode& child) {
        return child.m_nType == XML_NODE_ELEMENT && child.m_strLocalName == localName;
    });
}

CXmlNode* FindChildNS(CXmlNode* node, WideStringView prefix, WideStringView localName, bool bContinue) {
    return Scan(node, bContinue, [&](const CXmlNode& child) {
        return child.m_nType == XML_NODE_ELEMENT && child.m_strLocalName == localName &&
               child.m_strPrefix == prefix;
    });
}

CXmlNode* FindChildOfType(CXmlNode* node, std::int32_t nodeType, bool bContinue) {
    return Scan(node, bContinue, [&](const CXmlNode& child) { return child.m_nType == nodeType; });
}

const CXmlAttribute* FindAttribute(const CXmlNode* node, WideStringView localName) {
    if (!node)
        return nullptr;
    for (const CXmlAttribute& attribute : node->m_attributes)
        if (attribute.m_strLocalName == localName)
            return &attribute;
    return nullptr;
}

WideString FirstTextOf(CXmlNode* node) {
    const CXmlNode* text = FindChildOfType(node, XML_NODE_TEXT, false);
    return text ? text->m_strValue : WideString();
}
