// ostrel-describe: compiles the product's descriptions, authored as XML
// text, into the form the library embeds (zlib-compressed YBX) and writes
// them as a C++ source of byte arrays. Runs at build time.
//
//   ostrel-describe OUTPUT.cpp NAME=INPUT.xml[:text] ...
//
// Without ":text" each attribute value takes the kind its text reads as:
// a whole number an 8-bit or 32-bit integer (64-bit when larger), a number
// with a point or exponent a 64-bit real, anything else text; an element
// whose text starts with "reals:" holds the listed numbers as a binary
// block of 64-bit reals. With ":text" every value stays text. In both forms
// an attribute name that starts with '_' gets '#' in its place, as XML names
// cannot hold '#' (a module's stored parameter values use it).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YString.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

namespace {

bool ReadWholeNumber(const std::string& text, int64_t& number) {
    if (text.empty() || text.size() > 19) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    // No leading zeros: "007" stays text.
    if (text.size() - i > 1 && text[i] == '0') return false;
    number = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool ReadReal(const std::string& text, double& number) {
    if (text.empty() || text.find_first_of(".eE") == std::string::npos) return false;
    if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size();
}

void Type(YVariant& value) {
    if (value.GetType() != YVariant::kText) return;
    const std::string text = value.GetString().ToUtf8();
    int64_t whole = 0;
    double real = 0;
    if (ReadWholeNumber(text, whole)) {
        if (whole >= -128 && whole <= 127)
            value.SetInt8(int8_t(whole));
        else if (whole >= INT32_MIN && whole <= INT32_MAX)
            value.SetInt(int32_t(whole));
        else
            value.SetInt64(whole);
    } else if (ReadReal(text, real)) {
        value.SetDouble(real);
    }
}

void RenameHashKeys(YXMLItem& item) {
    for (YXMLAttribute* a = item.GetAttributes().GetFirst(); a; a = a->next) {
        const YString name(a->GetName().Text());
        if (name.IsEmpty() || name[0] != u'_') continue;
        YString renamed = YString::ConstructAnsi("#");
        renamed.Append(name.Mid(1, name.Length() - 1));
        a->SetName(YHashedString().Assign(renamed));
    }
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) RenameHashKeys(*sub);
}

void TypeTree(YXMLItem& item) {
    for (YXMLAttribute* a = item.GetAttributes().GetFirst(); a; a = a->next) Type(a->Value());
    const std::string text =
        item.GetValue().GetType() == YVariant::kText ? item.GetValue().GetString().ToUtf8() : std::string();
    if (text.rfind("reals:", 0) == 0) {
        std::vector<double> reals;
        const char* at = text.c_str() + 6;
        for (;;) {
            char* end = nullptr;
            const double v = std::strtod(at, &end);
            if (end == at) break;
            reals.push_back(v);
            at = end;
        }
        YXMLBinaryValue::Set(item, reals.data(), int64_t(reals.size() * sizeof(double)), false);
    }
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) TypeTree(*sub);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ostrel-describe OUTPUT.cpp NAME=INPUT.xml[:text] ...\n");
        return 2;
    }
    try {
        std::string source = "// Made by ostrel-describe from the XML descriptions; do not edit.\n"
                             "#include <cstddef>\n#include <cstdint>\n\n";
        for (int arg = 2; arg < argc; ++arg) {
            std::string assignment = argv[arg];
            const size_t equals = assignment.find('=');
            if (equals == std::string::npos) throw std::runtime_error("missing NAME= in " + assignment);
            const std::string name = assignment.substr(0, equals);
            std::string path = assignment.substr(equals + 1);
            bool textOnly = false;
            if (path.size() > 5 && path.compare(path.size() - 5, 5, ":text") == 0) {
                textOnly = true;
                path.resize(path.size() - 5);
            }
            YXMLItem tree;
            {
                YFileStream input(YString::FromUtf8(path), YFileStream::kRead);
                YXMLDocument::LoadXMLText(tree, input);
            }
            if (tree.GetName().IsEmpty()) throw std::runtime_error("no document in " + path);
            RenameHashKeys(tree);
            if (!textOnly) TypeTree(tree);
            YMemoryStream packed;
            YXMLDocument::Save(tree, packed, true);
            const uint8_t* bytes = packed.GetData();
            const int64_t size = packed.GetSize();
            // Appended one string at a time: g++ 12 warns falsely on chained
            // string concatenation here.
            for (const char* text : {"extern const uint8_t ", name.c_str(), "[];\nextern const size_t ",
                                     name.c_str(), "Size;\nconst uint8_t ", name.c_str(), "[] = {"})
                source.append(text);
            for (int64_t i = 0; i < size; ++i) {
                if (i % 16 == 0) source.append("\n   ");
                source.append(" ").append(std::to_string(unsigned(bytes[i]))).append(",");
            }
            const std::string count = std::to_string(size);
            for (const char* text : {"\n};\nconst size_t ", name.c_str(), "Size = ", count.c_str(), ";\n\n"})
                source.append(text);
        }
        YFileStream output(YString::FromUtf8(argv[1]), YFileStream::kWrite | YFileStream::kCreate);
        output.Write(source.data(), int64_t(source.size()));
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ostrel-describe: %s\n", e.GetMessage().ToUtf8().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrel-describe: %s\n", e.what());
    }
    return 1;
}
