#include "gui/style/tests/YStyleTestPack.h"

#include <zlib.h>

#include <stdexcept>

#include "graphics/YPNGImage.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"

namespace YStyleTestPack {

PackBytes PackWord(uint32_t value) {
    return PackBytes{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

PackBytes PackPNG(const YBitmap& bitmap) {
    YMemoryStream out;
    WritePNGImage(bitmap, out);
    return PackBytes(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

PackBytes PackPNG(int32_t width, int32_t height, uint32_t colour) {
    return PackPNG(Solid(width, height, colour));
}

PackBytes Deflated(const PackBytes& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    PackBytes out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(size);
    return out;
}

YBitmap Solid(int32_t width, int32_t height, uint32_t colour) {
    YBitmap bitmap(width, height);
    bitmap.Fill(&colour);
    return bitmap;
}

YBitmap Strip(int32_t side, const std::vector<uint32_t>& frameColours) {
    YBitmap bitmap(side, side * int32_t(frameColours.size()));
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < side; ++x) bitmap.At(x, y) = frameColours[size_t(y / side)];
    return bitmap;
}

PackBytes PackLibrary(const std::vector<std::pair<std::string, PackBytes>>& resources,
                      const std::string& definition) {
    std::string definitions = "<style><fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
        definitions += std::string("<") + name + " height=\"10\"><face name=\"DejaVu Sans\"/></" + name + ">";
    definitions += "</fonts>" + definition + "<resources>";
    PackBytes data;
    for (const auto& [id, bytes] : resources) {
        definitions += "<resource id=\"" + id + "\" offset=\"" + std::to_string(data.size()) + "\" size=\"" +
                       std::to_string(bytes.size()) + "\"/>";
        data += bytes;
    }
    definitions += "</resources></style>";
    return PackWord(0) + PackWord(uint32_t(definitions.size())) + PackWord(uint32_t(data.size())) +
           definitions + data;
}

void LoadPack(YStyle& style, const PackBytes& library) {
    YMemoryStream stream(const_cast<char*>(library.data()), int64_t(library.size()));
    style.LoadResources(stream);
}

std::unique_ptr<YXMLItem> ItemOf(const std::string& xml) {
    auto root = std::make_unique<YXMLItem>();
    YMemoryStream stream(const_cast<char*>(xml.data()), int64_t(xml.size()));
    YXMLDocument::LoadXMLText(*root, stream);
    return root;
}

} // namespace YStyleTestPack
