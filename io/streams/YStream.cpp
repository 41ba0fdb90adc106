#include "io/streams/YStream.h"

#include <algorithm>
#include <string>

#include "core/YException.h"

namespace {

[[noreturn]] void Throw(const char* message, int32_t code) {
    ThrowYException(YString::Static(message), code);
}

} // namespace

void YStream::NotImplemented(const char* service) {
    std::string message = "Service \"";
    message += service;
    message += "\" is not implemented.";
    ThrowYException(YString::FromUtf8(message), YException::kNotImplemented);
}

void YStream::ReadRequiredFailed() {
    Throw("Could not read the required data from stream.", YException::kData);
}

void YStream::NoMoreDataFailed() {
    Throw("No more data in source stream.", YException::kData);
}

YStream* YStream::GetSubStream() {
    NotImplemented("return substream");
}

void YStream::Write(const void*, int64_t) {
    NotImplemented("write to stream");
}

int64_t YStream::Read(void*, int64_t) {
    NotImplemented("read from stream");
}

int64_t YStream::GetPosition() {
    NotImplemented("get stream position");
}

void YStream::Flush() {
    NotImplemented("flush stream");
}

bool YStream::IsEnd() {
    NotImplemented("end of stream test");
}

void YStream::Truncate() {
    NotImplemented("truncate stream");
}

int64_t YStream::GetSize() {
    NotImplemented("stream size detection");
}

bool YStream::IsOpen() {
    return true;
}

void YStream::WriteZeros(int64_t count) {
    static const uint8_t zeros[1024] = {};
    while (count > 0) {
        const int64_t piece = std::min<int64_t>(count, sizeof zeros);
        Write(zeros, piece);
        count -= piece;
    }
}

int32_t YStream::ReadLine(char* buffer, int32_t capacity) {
    if (capacity < 1) return 1;
    int32_t stored = 0;
    while (capacity - stored > 1) {
        uint8_t byte = 0;
        if (Read(&byte, 1) < 1) {
            buffer[stored] = 0;
            return stored == 0 ? 2 : 0;
        }
        if (byte == 13) continue;
        if (byte == 0 || byte == 10) {
            buffer[stored] = 0;
            return 0;
        }
        buffer[stored++] = char(byte);
    }
    buffer[stored] = 0;
    return 1;
}

void YStream::WriteText(const YString& text) {
    if (const char* literal = text.StaticText()) {
        Write(literal, text.Length());
        return;
    }
    const std::string utf8 = text.ToUtf8();
    Write(utf8.data(), int64_t(utf8.size()));
}

void YStream::WriteLine(const YString& text) {
    WriteText(text);
    Write("\r\n", 2);
}

int64_t YStream::Seek(int64_t offset, int32_t origin) {
    int64_t distance = 0;
    switch (origin) {
    case 0:
        distance = offset - GetPosition();
        break;
    case 1:
        distance = offset;
        break;
    case 2:
        distance = offset + GetSize() - GetPosition();
        break;
    default:
        Throw("Invalid seek origin.", YException::kBadArgument);
    }
    if (distance < 0) NotImplemented("backward seek in a stream");
    uint8_t scratch[1024];
    while (distance > 0) {
        const int64_t piece = std::min<int64_t>(distance, sizeof scratch);
        const int64_t read = Read(scratch, piece);
        if (read < piece) break;
        distance -= piece;
    }
    return 0;
}

void YStream::ReadRequired(void* buffer, int64_t size) {
    if (size <= 0) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Streams may deliver less than asked before their end.
    while (size > 0) {
        const int64_t read = Read(bytes, size);
        if (read < 1) ReadRequiredFailed();
        bytes += read;
        size -= read;
    }
}

bool YStream::ReadLineText(YString& text) {
    text = YString();
    char buffer[256];
    int32_t result;
    do {
        result = ReadLine(buffer, sizeof buffer);
        for (const char* c = buffer; *c; ++c) text.Append(char16_t(uint8_t(*c)));
    } while (result == 1);
    return !(result == 2 && text.IsEmpty());
}

void YStream::ReadRequiredLine(YString& text) {
    if (!ReadLineText(text)) Throw("Could not load a line from stream.", YException::kData);
}

YString YStream::ReadAllText(bool rewind) {
    if (rewind) Seek(0, 0);
    YString text;
    uint8_t piece[256];
    for (int64_t read; (read = Read(piece, sizeof piece)) >= 1;) {
        const int32_t start = text.Length();
        text.SetLength(start + int32_t(read));
        char16_t* units = text.Buffer();
        for (int64_t i = 0; i < read; ++i) units[start + i] = piece[i] == 0 ? u'\n' : char16_t(piece[i]);
        text.CommitLength(start + int32_t(read));
    }
    struct Control : YCharPredicate {
        bool Test(char16_t c) const override { return c == 0 || c >= 32 || c == 9 || c == 10; }
    };
    text.Filter(Control());
    return text;
}

YString YStream::ReadAllHex(bool rewind) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (rewind) Seek(0, 0);
    YString text;
    uint8_t piece[128];
    for (int64_t read; (read = Read(piece, sizeof piece)) >= 1;) {
        for (int64_t i = 0; i < read; ++i) {
            text.Append(char16_t(kDigits[piece[i] >> 4]));
            text.Append(char16_t(kDigits[piece[i] & 15]));
        }
    }
    return text;
}

int64_t YStream::CopyTo(YStream& target, int64_t maximum) {
    constexpr int64_t kPiece = 65536;
    std::string buffer(kPiece, '\0');
    int64_t copied = 0;
    while (maximum > 0) {
        const int64_t asked = std::min(maximum, kPiece);
        const int64_t read = Read(buffer.data(), asked);
        if (read > 0) {
            target.Write(buffer.data(), read);
            copied += read;
            maximum -= read;
        }
        if (read != kPiece) break;
    }
    return copied;
}

int32_t Base64EncodeBlock(const uint8_t* bytes, int32_t length, char* output) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    int32_t written = 0;
    for (int32_t i = 0; i < length; i += 3) {
        const int32_t left = std::min(3, length - i);
        const uint32_t group = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0u) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0u);
        output[written++] = kAlphabet[(group >> 18) & 63];
        output[written++] = kAlphabet[(group >> 12) & 63];
        output[written++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        output[written++] = left > 2 ? kAlphabet[group & 63] : '=';
    }
    return written;
}
