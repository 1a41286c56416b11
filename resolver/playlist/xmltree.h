// The element tree a feed page is read into, its parser and the scans the feed reader uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/stream.h"
#include "platform/text/text.h"

/// Node types, numbered as the platform's XML reader numbers them.
enum XmlNodeType : std::int32_t {
    XML_NODE_NONE = 0, ///< the document node that holds the top-level nodes
    XML_NODE_ELEMENT = 1,
    XML_NODE_ATTRIBUTE = 2,
    XML_NODE_TEXT = 3,
    XML_NODE_CDATA = 4,
    XML_NODE_PROCESSING_INSTRUCTION = 7,
    XML_NODE_COMMENT = 8,
    XML_NODE_DOCUMENT_TYPE = 10,
    XML_NODE_WHITESPACE = 13,
    XML_NODE_END_ELEMENT = 15,
    XML_NODE_XML_DECLARATION = 17,
};

/// One attribute of an element (or of the XML declaration).
struct CXmlAttribute {
    WideString m_strPrefix;
    WideString m_strLocalName;
    WideString m_strValue;
};

/// One node of the tree. Child scans keep a cursor in the node: a scan either starts at
/// the first child or continues after the child the previous scan of this node returned;
/// a scan that finds nothing leaves the cursor at the end.
struct CXmlNode {
    WideString m_strPrefix;
    WideString m_strLocalName;
    WideString m_strValue;
    std::int32_t m_nType = XML_NODE_NONE;
    std::vector<CXmlNode> m_children;
    std::vector<CXmlAttribute> m_attributes;
    std::size_t m_nChildCursor = 0;
};

/// How far a parse got.
enum class XmlParseStatus {
    Complete,  ///< the whole input was read
    Truncated, ///< the input is not well-formed XML; the tree holds the nodes completed before the fault
    Failed,    ///< nothing usable: no reader, a DOCTYPE, or a node whose name or value could not be read
};

/// A parsed page: the document node (type XML_NODE_NONE) whose children are the top-level
/// nodes, and what went wrong when the status is not Complete.
struct CXmlTree {
    CXmlNode m_document;
    XmlParseStatus m_status = XmlParseStatus::Failed;
    std::string m_strError;

    bool Failed() const { return m_status == XmlParseStatus::Failed; }
};

/// The error text of a document that carries a document type declaration. DTDs are never
/// processed: they are how entity expansion and external loads get into a document.
inline constexpr char DtdProhibitedError[] = "DTD processing prohibited";

/// Parses count bytes (read through a CMemoryStream). Nothing is ever loaded from the
/// network or the disk, no entity is substituted beyond the five predefined ones and
/// character references, and a document with a DOCTYPE fails with DtdProhibitedError.
/// An element whose end tag never came (the input broke off or went wrong inside it) is
/// left out together with everything in it.
CXmlTree ParseXmlTree(const void* bytes, std::size_t count);

/// The same over any stream, read from its current position.
CXmlTree ParseXmlStream(IStream* stream);

/// The next child element with this local name (any prefix); none for a null node.
CXmlNode* FindChild(CXmlNode* node, WideStringView localName, bool bContinue);
/// The next child element with this prefix and local name, both compared as written.
CXmlNode* FindChildNS(CXmlNode* node, WideStringView prefix, WideStringView localName, bool bContinue);
/// The next child node of this node type.
CXmlNode* FindChildOfType(CXmlNode* node, std::int32_t nodeType, bool bContinue);
/// The first attribute with this local name; none for a null node.
const CXmlAttribute* FindAttribute(const CXmlNode* node, WideStringView localName);

/// The value of the node's first text child (a scan from the first child); empty when
/// the node is null or has no text child.
WideString FirstTextOf(CXmlNode* node);
