#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/YBitmap.h"
#include "gui/style/YStyle.h"
#include "io/xml/YXMLItem.h"

// Small style packs built in code for the style tests: resource libraries
// in their file layout with the required fonts, PNG images and raw data.
namespace YStyleTestPack {

using PackBytes = std::string;

PackBytes PackWord(uint32_t value);
PackBytes PackPNG(const YBitmap& bitmap);
PackBytes PackPNG(int32_t width, int32_t height, uint32_t colour);
PackBytes Deflated(const PackBytes& bytes);
// A bitmap whose frames (squares stacked downwards) are solid colours.
YBitmap Strip(int32_t side, const std::vector<uint32_t>& frameColours);
YBitmap Solid(int32_t width, int32_t height, uint32_t colour);
// The library: fonts in an installed face, the extra definition XML, the
// resources one after another in the data area.
PackBytes PackLibrary(const std::vector<std::pair<std::string, PackBytes>>& resources,
                const std::string& definition = {});
void LoadPack(YStyle& style, const PackBytes& library);
// An XML item parsed from text (the root of the text).
std::unique_ptr<YXMLItem> ItemOf(const std::string& xml);

} // namespace YStyleTestPack
