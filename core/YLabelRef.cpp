#include "core/YLabelRef.h"

#include <atomic>
#include <memory>

#include "core/YFormatter.h"

void YLabelContentStandIn::Reset() noexcept {
    contentFlags = 0;
    textFormat = 8;
    fontIndex = -1;
    text = YString();
    textProvider = nullptr;
    textProviderContext = nullptr;
}

void YLabelContentStandIn::CopyFrom(const YLabelContentStandIn& other) {
    text = other.text;
    contentFlags = other.contentFlags;
    textFormat = other.textFormat;
    fontIndex = other.fontIndex;
    textProvider = other.textProvider;
    textProviderContext = other.textProviderContext;
}

void YLabelContentStandIn::SetText(const YString& newText) {
    contentFlags |= kShowsText;
    text = newText;
    textProvider = nullptr;
    textProviderContext = nullptr;
}

void YLabelContentStandIn::SetTextProvider(TextProvider provider, void* context) noexcept {
    textProvider = provider;
    textProviderContext = context;
}

YString YLabelContentStandIn::GetText() const {
    return textProvider != nullptr ? textProvider(textProviderContext) : text;
}

struct YLabelRef::Block {
    std::atomic<int32_t> count{1};
    YLabelContentStandIn content;
};

YLabelRef::YLabelRef(const YString& text, uint8_t textFormat) {
    // A failing text copy frees the block; no half-built handle remains.
    std::unique_ptr<Block> fresh(new Block);
    fresh->content.SetText(text);
    block = fresh.release();
    SetTextFormat(textFormat);
}

YLabelRef YLabelRef::FromFormatter(const YFormatter& formatter, uint8_t textFormat) {
    return YLabelRef(formatter.GetResult(), textFormat);
}

YLabelRef::YLabelRef(const YLabelRef& other) noexcept : block(other.block) {
    if (block != nullptr) block->count.fetch_add(1, std::memory_order_relaxed);
}

YLabelRef& YLabelRef::operator=(const YLabelRef& other) noexcept {
    if (this == &other) return *this;
    // Taking the new reference first keeps a block shared by both handles alive.
    if (other.block != nullptr) other.block->count.fetch_add(1, std::memory_order_relaxed);
    Drop();
    block = other.block;
    return *this;
}

YLabelRef::~YLabelRef() {
    Drop();
}

void YLabelRef::Drop() noexcept {
    if (block != nullptr && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
    block = nullptr;
}

const YLabelContentStandIn& YLabelRef::GetContent() const noexcept {
    return block->content;
}

YLabelContentStandIn& YLabelRef::GetWritableContent() {
    if (block == nullptr) {
        block = new Block;
    } else if (block->count.load(std::memory_order_acquire) >= 2) {
        // Copy before letting go of the shared block: the other handles may
        // drop it meanwhile on another thread.
        std::unique_ptr<Block> copy(new Block);
        copy->content.CopyFrom(block->content);
        Drop();
        block = copy.release();
    }
    return block->content;
}

int32_t YLabelRef::GetReferenceCount() const noexcept {
    return block != nullptr ? block->count.load(std::memory_order_relaxed) : 0;
}
