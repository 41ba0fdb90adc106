// Starting programs, documents, web pages and mail from YFile.
#include "runtime/YFile.h"

#include <cerrno>
#include <string>
#include <vector>

#include "core/YException.h"
#include "platform/Process.h"

namespace YFileExecuteDetail {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Percent-encodes the UTF-8 bytes of text except the unreserved characters
// and those of keep.
std::string PercentEncode(const YString& text, const char* keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char byte : text.ToUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c) || (c != 0 && std::string_view(keep).find(char(c)) != std::string_view::npos)) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// The address of a new mail. The address keeps the characters a mail
// address may hold; '?', '&' and the like are encoded so that it cannot add
// header fields of its own.
YString MailAddress(const YString& address, const YString& subject) {
    std::string text = "mailto:" + PercentEncode(address, "!$'()*+,;:@");
    if (!subject.IsEmpty()) text += "?subject=" + PercentEncode(subject, "");
    return YString::FromUtf8(text);
}

int32_t Finish(int processId, bool wait) {
    if (wait) return WaitForProgram(processId);
    ReleaseProgram(processId);
    return 0;
}

} // namespace YFileExecuteDetail

int32_t YFile::Execute(const YString& file, const YStringArray* arguments, const YString& workingDirectory,
                       bool wait, bool shellOnly) {
    if (file.IsEmpty()) ThrowFailure("Could not execute file \"{0}\".", ENOENT, file);
    const std::string target = file.ToUtf8(), folder = workingDirectory.ToUtf8();
    const AddressScheme scheme = SchemeOf(target);
    // An address is never a program name: it goes to the desktop's opener only.
    if (!shellOnly && scheme == AddressScheme::None) {
        std::vector<std::string> vector;
        if (arguments)
            for (const YString& argument : *arguments) vector.push_back(argument.ToUtf8());
        const int processId = StartProgram(target, vector, folder);
        if (processId >= 0) return YFileExecuteDetail::Finish(processId, wait);
        const int error = errno;
        // What is not there cannot be opened either; the opener would fail
        // later, where nobody hears of it.
        const bool relative = file.At(0) != u'/' && !workingDirectory.IsEmpty();
        if (!Exists(relative ? CombinePath(workingDirectory, file) : file))
            ThrowFailure("Could not execute file \"{0}\".", error, file);
    }
    // The opener takes one target; arguments have no place there.
    const int processId = OpenWithDesktop(target, folder);
    if (processId < 0) ThrowFailure("Could not execute file \"{0}\".", errno, file);
    return YFileExecuteDetail::Finish(processId, wait);
}

void YFile::ExecuteWWW(const YString& address) {
    if (address.IsEmpty()) return;
    GuardBorder("YFile::ExecuteWWW", [&] {
        if (SchemeOf(address.ToUtf8()) != AddressScheme::Web)
            ThrowFailure("Could not execute file \"{0}\".", EINVAL, address);
        Execute(address, nullptr, YString(), false, false);
    });
}

void YFile::ExecuteMail(const YString& address, const YString& subject) {
    GuardBorder("YFile::ExecuteMail", [&] {
        Execute(YFileExecuteDetail::MailAddress(address, subject), nullptr, YString(), false, false);
    });
}
