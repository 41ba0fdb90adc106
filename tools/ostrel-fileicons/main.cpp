// ostrel-fileicons: draws the file browser's nine built-in icons and writes
// them as YIMG containers into a C++ source that graphics/fileicons embeds.
//
//   ostrel-fileicons OUTPUT.cpp
#include <cstdio>
#include <string>

#include "FileIconArt.h"
#include "core/YException.h"
#include "graphics/YIMGImage.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel-fileicons OUTPUT.cpp\n");
        return 2;
    }
    try {
        const std::vector<FileIconPicture> icons = DrawFileIcons();
        std::string source = "// Made by ostrel-fileicons; do not edit.\n"
                             "#include \"graphics/fileicons/YFileIconImages.h\"\n\nnamespace {\n";
        std::string table =
            "} // namespace\n\nconst YFileIconImage kFileIconImages[kFileIconImageCount] = {\n";
        for (const FileIconPicture& icon : icons) {
            YMemoryStream bytes;
            WriteYIMGImage(icon.bitmap, bytes);
            const std::string id = "k" + icon.name;
            source.append("alignas(8) const uint8_t ").append(id).append("[] = {");
            for (int64_t i = 0; i < bytes.GetSize(); ++i) {
                if (i % 24 == 0) source += "\n   ";
                source.append(" ").append(std::to_string(unsigned(bytes.GetData()[i]))).append(",");
            }
            source += "\n};\n";
            table.append("    {").append(id).append(", sizeof ").append(id).append("},\n");
        }
        source += table + "};\n";
        YFileStream file(YString::FromUtf8(argv[1]), YFileStream::kWrite | YFileStream::kCreate);
        file.Write(source.data(), int64_t(source.size()));
    } catch (const YException& e) {
        std::fprintf(stderr, "ostrel-fileicons: %s\n", e.GetMessage().ToUtf8().c_str());
        return 1;
    }
    return 0;
}
