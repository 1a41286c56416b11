// Reading the update manifest with libxml2's tree, which keeps document order.
#include "frontend/update/updatemanifest.h"

#include <vector>

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

using DocumentPointer = std::shared_ptr<xmlDoc>;

// Only element nodes can match, so text, comments and processing instructions are passed over
// whatever their name.
bool HasName(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Looks at direct children only, in document order. A null parent yields an empty list, which is
// how a missing "Versions" becomes an empty version list.
std::vector<const xmlNode*> ChildElements(const xmlNode* parent, const char* name) {
    std::vector<const xmlNode*> found;
    if (parent) {
        for (const xmlNode* child = parent->children; child; child = child->next) {
            if (HasName(child, name)) {
                found.push_back(child);
            }
        }
    }
    return found;
}

const xmlNode* FirstChildElement(const xmlNode* parent, const char* name) {
    const std::vector<const xmlNode*> found = ChildElements(parent, name);
    return found.empty() ? nullptr : found.front();
}

/// The text of an element: its text and CDATA children; comments are skipped, and an
/// element child makes it no plain text.
QString ElementText(const xmlNode* element) {
    // A null element, such as a missing "Key" or "Link", gives an empty text rather than an error.
    if (!element) {
        return {};
    }
    QByteArray text;
    // Text pieces around a comment are joined, so "1.2<!--x-->.3" gives "1.2.3". The throw happens
    // only when the text is asked for, not when the manifest is loaded.
    for (const xmlNode* child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            text.append(reinterpret_cast<const char*>(child->content));
            break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        default:
            throw TManifestError("The manifest element \"" +
                                 std::string(reinterpret_cast<const char*>(element->name)) +
                                 "\" holds other elements instead of text");
        }
    }
    // libxml2 hands out node content as UTF-8, whatever encoding the file declares.
    return QString::fromUtf8(text);
}

// Valid positions run from 0 to count-1: index 3 with count 3 throws, and so does any index when
// count is 0.
void CheckIndex(int index, int count, const char* what) {
    if (index < 0 || index >= count) {
        throw TManifestError("The manifest has no " + std::string(what) + " at position " +
                             std::to_string(index) + " (it has " + std::to_string(count) + ")");
    }
}

} // namespace

// Each binding holds a copy of the document pointer. The xmlNode pointers it keeps therefore stay
// valid for as long as any binding from the same load lives.
class TXMLVersionsType final : public IXMLVersionsType {
public:
    // The "Version" children are collected once, here; a null element gives a count of 0.
    TXMLVersionsType(DocumentPointer document, const xmlNode* element)
        : m_document(std::move(document)), m_versions(ChildElements(element, "Version")) {}

    int Count() const override { return static_cast<int>(m_versions.size()); }
    QString Version(int index) const override {
        CheckIndex(index, Count(), "\"Version\" entry");
        return ElementText(m_versions[static_cast<std::size_t>(index)]);
    }

private:
    DocumentPointer m_document;
    std::vector<const xmlNode*> m_versions;
};

class TXMLKeyRecordType final : public IXMLKeyRecordType {
public:
    TXMLKeyRecordType(DocumentPointer document, const xmlNode* element)
        : m_document(std::move(document)), m_element(element) {}

    // The lookup runs on every call, and when there are two "Key" children the first one wins.
    QString Key() const override { return ElementText(FirstChildElement(m_element, "Key")); }
    QString Link() const override { return ElementText(FirstChildElement(m_element, "Link")); }

private:
    DocumentPointer m_document;
    const xmlNode* m_element;
};

// The list holds no document pointer of its own; each record keeps one.
class TXMLKeyRecordTypeList final : public IXMLKeyRecordTypeList {
public:
    TXMLKeyRecordTypeList(const DocumentPointer& document, const xmlNode* root) {
        for (const xmlNode* element : ChildElements(root, "KeyRecord")) {
            m_records.emplace_back(document, element);
        }
    }

    int Count() const override { return static_cast<int>(m_records.size()); }
    // The reference points into m_records, which never changes after construction, so it stays
    // valid as long as the list does.
    const IXMLKeyRecordType& Item(int index) const override {
        CheckIndex(index, Count(), "\"KeyRecord\"");
        return m_records[static_cast<std::size_t>(index)];
    }

private:
    std::vector<TXMLKeyRecordType> m_records;
};

// Versions are built before key records because that is the order in which the members are
// declared.
class TXMLVRNUpdateType final : public IXMLVRNUpdateType {
public:
    TXMLVRNUpdateType(const DocumentPointer& document, const xmlNode* root)
        : m_versions(document, FirstChildElement(root, "Versions")), m_keyRecords(document, root) {}

    const IXMLVersionsType& Versions() const override { return m_versions; }
    const IXMLKeyRecordTypeList& KeyRecord() const override { return m_keyRecords; }

private:
    TXMLVersionsType m_versions;
    TXMLKeyRecordTypeList m_keyRecords;
};

namespace {

/// A manifest has no use for a DTD; stopping at its declaration means no entity is ever
/// declared, loaded or expanded.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    // libxml2 calls this as the internalSubset handler when it meets a DOCTYPE. Setting _private
    // to a non-null value leaves a mark for ParseManifest to check, and stopping the parser ends
    // the read at the declaration.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    parser->_private = parser;
    xmlStopParser(parser);
}

DocumentPointer ParseManifest(const QByteArray& content, const QString& fileName) {
    const std::string name = fileName.toStdString();
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(),
                                                                        &xmlFreeParserCtxt);
    if (!parser) {
        throw TManifestError("Out of memory while reading the manifest " + name);
    }
    // The handler is installed and _private cleared before reading, so a non-null _private
    // afterwards can only come from RefuseDoctype.
    parser->sax->internalSubset = &RefuseDoctype;
    parser->_private = nullptr;
    // XML_PARSE_NONET forbids the parser any network access. The other two flags stop libxml2 from
    // printing, so the reason is fetched from the context instead. The int cast cannot overflow
    // because LoadUpdateManifest caps content at MaximumManifestSize.
    DocumentPointer document(xmlCtxtReadMemory(parser.get(), content.constData(),
                                               static_cast<int>(content.size()), name.c_str(), nullptr,
                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                             &xmlFreeDoc);
    // This is checked first so that a DOCTYPE is reported as such, whatever the stopped parse
    // returned.
    if (parser->_private) {
        throw TManifestError("The manifest " + name + " has a DOCTYPE, which is not accepted");
    }
    if (!document || !parser->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(parser.get());
        std::string reason = error && error->message ? error->message : "not well-formed XML";
        // libxml2 messages end in a newline, which is trimmed so the reason fits inside the
        // sentence.
        while (!reason.empty() && reason.back() == '\n') {
            reason.pop_back();
        }
        throw TManifestError("The manifest " + name + " cannot be read: " + reason);
    }
    return document;
}

} // namespace

std::unique_ptr<IXMLVRNUpdateType> LoadUpdateManifest(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw TManifestError("The manifest " + fileName.toStdString() +
                             " cannot be opened: " + file.errorString().toStdString());
    }
    // This refuses an oversized file before reading. Reading one byte more than the limit below
    // also catches content longer than the reported size; for example, 1,048,577 bytes read
    // throws.
    if (file.size() > MaximumManifestSize) {
        throw TManifestError("The manifest " + fileName.toStdString() + " is larger than " +
                             std::to_string(MaximumManifestSize) + " bytes");
    }
    const QByteArray content = file.read(MaximumManifestSize + 1);
    if (content.size() > MaximumManifestSize) {
        throw TManifestError("The manifest " + fileName.toStdString() + " is larger than " +
                             std::to_string(MaximumManifestSize) + " bytes");
    }
    const DocumentPointer document = ParseManifest(content, fileName);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    // A well-formed document with a different root is not an error; the caller gets null.
    if (!root || !HasName(root, "VRNUpdate")) {
        return nullptr;
    }
    // The binding takes its own copies of the document pointer; the local one ends here, leaving
    // the bindings as the document's only owners.
    return std::make_unique<TXMLVRNUpdateType>(document, root);
}

// xmlInitParser is meant to run before threads use the parser, which is why it must be called on
// the GUI thread before any worker.
void PrepareManifestReader() {
    xmlInitParser();
}
