#pragma once
#include <cstdint>
#include <functional>
#include <string>

// What the tests of the readers of outside files feed them: documents that
// are small on disk and huge once loaded, and the memory a read takes.
namespace YHostileDocuments {

// A zlib stream of XML text: the root element (rootStart is its opening tag
// without the '>', such as "<GPU FPS=\"50\"") holding elements copies of
// child, "<a/>" unless given. A million elements take some 10 KB.
std::string DeflatedElementBomb(const std::string& rootStart, int64_t elements,
                                const std::string& child = "<a/>");

// Documents of size bytes whose content is one text value: the YBX form
// (an element whose attribute holds the text), the '$' line of a settings
// file (base64 text) and XML text (one line, an attribute's value).
std::string LargeYBXText(const std::string& root, int64_t size);
std::string LargeDollarLine(int64_t size);
std::string LargeXMLText(const std::string& rootStart, int64_t size);

// How far this process's resident peak rises above its present size while
// f runs, in kB (the kernel resets the peak to the present size first).
int64_t PeakRiseKB(const std::function<void()>& f);

// This process's resident memory less the pages it offered back to the
// system (which the system takes when it needs them), in kB.
int64_t KeptKB();

} // namespace YHostileDocuments
