#include "io/streams/YBufferingStream.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"

void YECBBlockMode::Init(int64_t plain, int64_t cipher) {
    plainLength = plain;
    cipherLength = cipher;
}

bool YECBBlockMode::PrepareEncode(uint8_t* plainBlock, int64_t& length) {
    const int64_t filled = std::max<int64_t>(length, 0);
    if (filled < plainLength) std::memset(plainBlock + filled, 0, size_t(plainLength - filled));
    length = plainLength;
    return true;
}

void YCBCBlockMode::Init(int64_t plain, int64_t cipher) {
    plainLength = plain;
    cipherLength = cipher;
    const int64_t chained = std::max<int64_t>(std::min(plain, cipher), 0);
    lastPlain.assign(size_t(chained), 0);
    chaining.assign(size_t(chained), 0);
    lastLength = 0;
}

void YCBCBlockMode::MaskShortBlock(uint8_t* block, int64_t length) const {
    // The chaining buffers hold min(plain, cipher length) bytes; a short block
    // of a mode whose blocks differ in length is masked only that far.
    const int64_t masked = std::min<int64_t>(length, int64_t(lastPlain.size()));
    for (int64_t i = 0; i < masked; ++i) block[i] ^= lastPlain[size_t(i)];
}

bool YCBCBlockMode::PrepareEncode(uint8_t* plainBlock, int64_t& length) {
    lastLength = length;
    if (length < plainLength) {
        MaskShortBlock(plainBlock, length);
        return false;
    }
    std::memcpy(lastPlain.data(), plainBlock, lastPlain.size());
    for (size_t i = 0; i < chaining.size(); ++i) plainBlock[i] ^= chaining[i];
    return true;
}

int64_t YCBCBlockMode::AfterEncode(uint8_t* cipherBlock) {
    std::memcpy(chaining.data(), cipherBlock, chaining.size());
    return cipherLength;
}

bool YCBCBlockMode::PrepareDecode(uint8_t* cipherBlock, int64_t& length) {
    lastLength = length;
    if (length < cipherLength) {
        MaskShortBlock(cipherBlock, length);
        return false;
    }
    std::memcpy(lastPlain.data(), cipherBlock, lastPlain.size());
    return true;
}

int64_t YCBCBlockMode::AfterDecode(uint8_t* plainBlock) {
    for (size_t i = 0; i < chaining.size(); ++i) {
        const uint8_t kept = lastPlain[i];
        const uint8_t plain = plainBlock[i] ^ chaining[i];
        plainBlock[i] = plain;
        chaining[i] = kept;
        lastPlain[i] = plain;
    }
    return plainLength;
}

YBufferingStream::~YBufferingStream() = default;

void YBufferingStream::SetUpBlocks(int64_t plainLength, int64_t cipherLength,
                                   std::unique_ptr<YBlockMode> mode) {
    plainBlock.assign(size_t(std::max<int64_t>(plainLength, 0)), 0);
    cipherBlock.assign(size_t(std::max<int64_t>(cipherLength, 0)), 0);
    plainFill = 0;
    cipherFill = 0;
    shortLength = 0;
    if (mode) blockMode = std::move(mode);
    if (blockMode) blockMode->Init(GetPlainLength(), GetCipherLength());
}

void YBufferingStream::CheckSetUp() const {
    if (plainBlock.empty() || cipherBlock.empty() || !blockMode || !inner)
        ThrowYException(YString::Static("Buffering stream has not been initialized."), YException::kNotSetUp);
}

void YBufferingStream::Write(const void* data, int64_t size) {
    CheckSetUp();
    if (size < 0)
        ThrowYException(YString::Static("Trying to write a block of negative size."), YException::kGeneral);
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int64_t plainLength = GetPlainLength();
    while (size >= plainLength - plainFill) {
        const int64_t room = plainLength - plainFill;
        std::memcpy(plainBlock.data() + plainFill, bytes, size_t(room));
        int64_t length = plainLength;
        if (blockMode->PrepareEncode(plainBlock.data(), length)) {
            EncryptBlock(plainBlock.data(), cipherBlock.data());
            blockMode->AfterEncode(cipherBlock.data());
            inner->Write(cipherBlock.data(), GetCipherLength());
        }
        plainFill = 0;
        bytes += room;
        size -= room;
    }
    if (size > 0) std::memcpy(plainBlock.data() + plainFill, bytes, size_t(size));
    plainFill += size;
}

void YBufferingStream::Finish() {
    if (plainFill == 0) return;
    CheckSetUp();
    const int64_t filled = plainFill;
    plainFill = 0;
    int64_t length = filled;
    if (blockMode->PrepareEncode(plainBlock.data(), length)) {
        EncryptBlock(plainBlock.data(), cipherBlock.data());
        blockMode->AfterEncode(cipherBlock.data());
        inner->Write(cipherBlock.data(), GetCipherLength());
    } else {
        inner->Write(plainBlock.data(), filled);
    }
}

int64_t YBufferingStream::FillCipherBlock() {
    const int64_t cipherLength = GetCipherLength();
    int64_t filled = 0;
    while (filled < cipherLength) {
        const int64_t read = inner->Read(cipherBlock.data() + filled, cipherLength - filled);
        if (read <= 0) break;
        filled += std::min(read, cipherLength - filled);
    }
    return filled;
}

int64_t YBufferingStream::Read(void* buffer, int64_t size) {
    CheckSetUp();
    if (size < 1) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t plainLength = GetPlainLength();
    int64_t delivered = 0;
    if (plainFill > 0) {
        const int64_t taken = std::min(plainLength - plainFill, size);
        std::memcpy(out, plainBlock.data() + plainFill, size_t(taken));
        delivered = taken;
        if (delivered == size) {
            plainFill += taken;
            return size;
        }
        plainFill = 0;
    }
    if (cipherFill > 0) {
        const int64_t taken = std::min(shortLength - cipherFill, size - delivered);
        std::memcpy(out + delivered, cipherBlock.data() + cipherFill, size_t(taken));
        delivered += taken;
        if (delivered == size) {
            cipherFill += taken;
            return size;
        }
        cipherFill = 0;
    }
    while (delivered < size) {
        const int64_t count = FillCipherBlock();
        if (count == 0) return delivered;
        const int64_t wanted = size - delivered;
        int64_t length = count;
        if (blockMode->PrepareDecode(cipherBlock.data(), length)) {
            DecryptBlock(cipherBlock.data(), plainBlock.data());
            blockMode->AfterDecode(plainBlock.data());
            const int64_t taken = std::min(plainLength, wanted);
            std::memcpy(out + delivered, plainBlock.data(), size_t(taken));
            delivered += taken;
            plainFill = taken;
            cipherFill = 0;
        } else {
            const int64_t taken = std::min(count, wanted);
            std::memcpy(out + delivered, cipherBlock.data(), size_t(taken));
            delivered += taken;
            shortLength = count;
            cipherFill = taken;
            plainFill = 0;
        }
    }
    return size;
}
