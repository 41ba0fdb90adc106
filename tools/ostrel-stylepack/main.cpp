// ostrel-stylepack: builds a style pack from its folder (the definition as
// XML text and the files it names: PNG images, "MASK" alpha masks, font
// files) and writes it as a resource library, and, when
// asked, as a C++ source that embeds it as the product's resource "ystyle".
// Runs at build time.
//
//   ostrel-stylepack FOLDER DEFINITION.xml OUTPUT.ystyle [--file PATH]...
//                    [--source SOURCE.cpp NAME]
//
// Every file below FOLDER with one of the extensions png, mask or ttf,
// and every file given with --file (the font files of their Debian
// package), becomes a resource named by its file name without extension
// (names must be unique in the pack). Masks are stored deflated; PNG images are compressed already, and fonts
// stay plain because every font of a style and of each of its instances reads its face file (deflating them
// made a style seven times slower to make).
#include <cstdint>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YString.h"
#include "gui/style/YStylePackWriter.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace {

std::vector<uint8_t> ReadWhole(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (int64_t n; (n = file.Read(buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

void WriteWhole(const YString& path, const std::string& text) {
    YFileStream output(path, YFileStream::kWrite | YFileStream::kCreate);
    output.Write(text.data(), int64_t(text.size()));
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// A C++ source that holds the bytes as the array name[] and its size.
std::string Source(const std::string& name, const uint8_t* bytes, int64_t size) {
    std::string source = "// Made by ostrel-stylepack from resources/style; do not edit.\n"
                         "#include <cstddef>\n#include <cstdint>\n\n";
    for (const char* text : {"extern const uint8_t ", name.c_str(), "[];\nextern const size_t ", name.c_str(),
                             "Size;\nalignas(8) const uint8_t ", name.c_str(), "[] = {"})
        source.append(text);
    for (int64_t i = 0; i < size; ++i) {
        if (i % 20 == 0) source.append("\n   ");
        source.append(" ").append(std::to_string(unsigned(bytes[i]))).append(",");
    }
    const std::string count = std::to_string(size);
    for (const char* text : {"\n};\nconst size_t ", name.c_str(), "Size = ", count.c_str(), ";\n"})
        source.append(text);
    return source;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> extra;
    std::string sourcePath, sourceName;
    bool usage = argc < 4;
    for (int arg = 4; arg < argc && !usage; ++arg) {
        const std::string option = argv[arg];
        if (option == "--file" && arg + 1 < argc) {
            extra.push_back(argv[++arg]);
        } else if (option == "--source" && arg + 2 < argc) {
            sourcePath = argv[++arg];
            sourceName = argv[++arg];
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: ostrel-stylepack FOLDER DEFINITION.xml OUTPUT.ystyle [--file PATH]... "
                             "[--source SOURCE.cpp NAME]\n");
        return 2;
    }
    try {
        const YString folder = YString::FromUtf8(argv[1]);
        YXMLItem definition;
        {
            YFileStream input(YString::FromUtf8(argv[2]), YFileStream::kRead);
            YXMLDocument::LoadXMLText(definition, input);
        }
        if (definition.GetName().IsEmpty())
            throw std::runtime_error(std::string("no definition in ") + argv[2]);
        YStylePackWriter writer(definition);

        YStringArray files;
        YFile::GetFileList(false, true, YString(), folder, true, files, nullptr, nullptr);
        for (const std::string& path : extra) files.Add(YString::FromUtf8(path.c_str()));
        std::set<std::string> names;
        for (int32_t i = 0; i < files.Count(); ++i) {
            const std::string extension = Lower(YFile::GetExtension(files[i]).ToUtf8());
            if (extension != "png" && extension != "mask" && extension != "ttf") continue;
            const YString name = YFile::GetFileNameWithoutExtension(YFile::GetFileName(files[i]));
            if (!names.insert(Lower(name.ToUtf8())).second)
                throw std::runtime_error("two resources named " + name.ToUtf8());
            const std::vector<uint8_t> bytes = ReadWhole(files[i]);
            writer.Add(name, bytes.data(), int64_t(bytes.size()), extension == "mask");
        }
        writer.WriteFile(YString::FromUtf8(argv[3]));

        if (!sourcePath.empty()) {
            // The product's embedded library: the pack as its resource "ystyle".
            const std::vector<uint8_t> pack = ReadWhole(YString::FromUtf8(argv[3]));
            YXMLItem root;
            root.SetName(YString("resources"));
            YStylePackWriter embedded(root);
            embedded.Add(YString("ystyle"), pack.data(), int64_t(pack.size()), false);
            YMemoryStream bytes;
            embedded.Write(bytes);
            WriteWhole(YString::FromUtf8(sourcePath.c_str()),
                       Source(sourceName, bytes.GetData(), bytes.GetSize()));
        }
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ostrel-stylepack: %s\n", e.GetMessage().ToUtf8().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrel-stylepack: %s\n", e.what());
    }
    return 1;
}
