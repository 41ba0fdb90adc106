#pragma once
#include "core/YString.h"

class YStream;
class YXMLItem;

// The text with each of the six XML entity characters (& < > ' " and the
// line feed) replaced by its entity, for any part of the system that puts
// text into XML.
// Threads: any thread; the shared entity table is constant.
YString XMLEscapeText(const YString& text);

// Writes the tree as plain UTF-8 XML text at the stream's position: the
// encoding's header, the declaration line, then the root element (compact:
// the layout without indents). Compressed text is YXMLDocument's.
// Threads: the calling thread.
void WriteXMLTextTree(const YXMLItem& root, YStream& stream, bool compact);
