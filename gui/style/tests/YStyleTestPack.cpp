/*
 * Builds style packs in memory as byte strings and loads them into styles. The resource helpers
 * turn bitmaps, numbers and raw data into bytes; PackLibrary places those bytes behind an XML
 * definition and a header of three words, and LoadPack parses the result and hands it to a style.
 * StandardElements returns definition text meant for PackLibrary's second argument. The functions
 * keep no state between calls, and after LoadPack the caller still has to run the style's settings
 * and definition steps.
 */
#include "gui/style/tests/YStyleTestPack.h"

#include <zlib.h>

#include <stdexcept>

#include "graphics/YPNGImage.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"

namespace YStyleTestPack {

// Writes the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01. Zero
// bytes stay in the string, so its length is 4 for each value.
PackBytes PackWord(uint32_t value) {
    return PackBytes{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

PackBytes PackPNG(const YBitmap& bitmap) {
    YMemoryStream out;
    WritePNGImage(bitmap, out);
    // The length is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    return PackBytes(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

PackBytes PackPNG(int32_t width, int32_t height, uint32_t colour) {
    return PackPNG(Solid(width, height, colour));
}

PackBytes Deflated(const PackBytes& bytes) {
    // compressBound gives the worst case, so data that does not shrink still fits. compress2 reads
    // size as the room available and overwrites it with the length written.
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
    // Three colours at side 4 give a bitmap of 4 x 12, in which rows 4 to 7 take colour 1. With no
    // colours, or side 0, the height is 0 and the loop that divides by side does not run.
    YBitmap bitmap(side, side * int32_t(frameColours.size()));
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < side; ++x) bitmap.At(x, y) = frameColours[size_t(y / side)];
    return bitmap;
}

PackBytes PackLibrary(const std::vector<std::pair<std::string, PackBytes>>& resources,
                      const std::string& definition) {
    // The seven fonts come first because loading a definition throws when a required one is
    // missing. The extra definition goes in as it stands, between the fonts and the resources.
    std::string definitions = "<style><fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
        definitions += std::string("<") + name + " height=\"10\"><face name=\"DejaVu Sans\"/></" + name + ">";
    definitions += "</fonts>" + definition + "<resources>";
    PackBytes data;
    for (const auto& [id, bytes] : resources) {
        // The offset is taken before the bytes are appended and counts from the start of the data
        // area: after a first resource of 10 bytes the second gets offset 10. Ids are not escaped,
        // so they must be valid inside an XML attribute.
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
    // Given as the product gives its built-in pack, so that a pack style
    // takes it without looking for files.
    auto resources = std::make_shared<YResourceLibrary>();
    resources->Load(stream);
    style.SetResources(std::move(resources));
}

std::unique_ptr<YXMLItem> ItemOf(const std::string& xml) {
    auto root = std::make_unique<YXMLItem>();
    YMemoryStream stream(const_cast<char*>(xml.data()), int64_t(xml.size()));
    YXMLDocument::LoadXMLText(*root, stream);
    return root;
}

} // namespace YStyleTestPack

namespace YStyleTestPack {

std::string StandardElements() {
    const std::string flat = " gradient=\"0\" cornertype=\"Normal\"";
    // The returned attributes start with a space and leave the tag open, so they can directly
    // follow "<normal"; the caller closes it. A null outline leaves out rectanglecolor.
    const auto shape = [&](const char* colour, const char* outline = nullptr) {
        std::string s = flat + " color=\"" + colour + "\"";
        if (outline) s += std::string(" rectanglecolor=\"") + outline + "\"";
        return s;
    };
    // The fill colours here are the same as the k...Colour constants of the header, such as 2B3038
    // and kWindowColour 0xFF2B3038, so a change has to be made in both places.
    return "<window><image borderx=\"4\" bordery=\"4\"><normal" + shape("2B3038", "101418") +
           "/></image><normalcaption captionheight=\"22\" captionfont=\"bold\" "
           "contentleftborder=\"8\"><normal" +
           shape("28507A") + "/></normalcaption></window>" +
           "<panel><image borderx=\"6\" bordery=\"6\"><normal" + shape("353B45", "1E2228") +
           "/></image></panel>" + "<button><image borderx=\"4\" bordery=\"3\" Disabledalpha=\"120\"><normal" +
           shape("4A5260", "202428") + "/><hl" + shape("5A6A80", "202428") + "/><clicked" +
           shape("2A3240", "202428") + "/></image></button>" +
           "<checkbox><image borderx=\"2\" bordery=\"2\"/><on><normal width=\"12\" height=\"12\"" +
           shape("70C070", "101010") + "/></on><off><normal width=\"12\" height=\"12\"" +
           shape("20242A", "808890") + "/></off><grayed><normal width=\"12\" height=\"12\"" +
           shape("707880", "101010") + "/></grayed></checkbox>" +
           "<edit><image borderx=\"3\" bordery=\"3\"><normal" + shape("14181C", "606870") +
           "/></image></edit>" + "<listcontrol><selecteditem><normal" + shape("3C6E9E") +
           "/></selecteditem><selector><normal" + flat +
           " rectanglecolor=\"FFFFFF80\"/></selector></listcontrol>" + "<hscrollbar><image><normal" +
           shape("1E2228") + "/></image><locator><normal" + shape("707888") + "/></locator></hscrollbar>" +
           "<menu><image borderx=\"2\" bordery=\"2\"><normal" + shape("23272D", "000000") +
           "/></image><selecteditem><normal" + shape("3C6E9E") + "/></selecteditem></menu>" +
           "<controlcheckbox iconon=\"iconon\" iconoff=\"iconoff\" icongrayed=\"icongrayed\"/>";
}

} // namespace YStyleTestPack
