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

namespace YStyleTestPack {
// A definition of shape-only standard elements in flat colours (no
// gradients), so that painted pixels are exact: window with a normal
// caption, panel, buttons with highlighted, clicked and disabled states,
// check marks, edit field, list items, scroll bar and menu.
std::string StandardElements();
constexpr uint32_t kWindowColour = 0xFF2B3038u, kPanelColour = 0xFF353B45u, kButtonColour = 0xFF4A5260u,
                   kButtonHlColour = 0xFF5A6A80u, kButtonClickedColour = 0xFF2A3240u,
                   kEditColour = 0xFF14181Cu, kSelectedItemColour = 0xFF3C6E9Eu, kCaptionColour = 0xFF28507Au;
} // namespace YStyleTestPack
