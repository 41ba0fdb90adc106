/*
 * Shares one label content among several handles through a counted Block, and clones it when a
 * handle that shares it asks to write. New contents come from a factory function held in an atomic
 * pointer, which must be installed before the first label that needs a fresh content. The text and
 * image makers fill a content that no other handle has seen yet, while copying, assigning and
 * destroying handles only move the count. Readers go through GetContent, writers through
 * GetWritableContent.
 */
#include "core/YLabelRef.h"

#include <atomic>

#include "core/YException.h"
#include "core/YFormatter.h"

namespace {

std::atomic<YLabelRef::ContentFactory> contentFactory{nullptr};

// The pointer is read once, so the null test and the call use the same factory even if
// SetContentFactory runs in between. The acquire load pairs with the release half of its exchange.
std::unique_ptr<YLabelContentInterface> NewContent() {
    const YLabelRef::ContentFactory factory = contentFactory.load(std::memory_order_acquire);
    if (factory == nullptr) ThrowYException(YString::Static("No label content is available."));
    return factory();
}

} // namespace

struct YLabelRef::Block {
    // Starts at 1 for the handle that makes the block, so a constructor never has to count itself.
    std::atomic<int32_t> count{1};
    std::unique_ptr<YLabelContentInterface> content;
};

YLabelRef::ContentFactory YLabelRef::SetContentFactory(ContentFactory factory) noexcept {
    return contentFactory.exchange(factory, std::memory_order_acq_rel);
}

YLabelRef::YLabelRef(const YString& text, uint8_t textFormat) {
    // A failing text copy frees the block; no half-built handle remains.
    std::unique_ptr<Block> fresh(new Block);
    fresh->content = NewContent();
    fresh->content->AssignText(text);
    fresh->content->SetTextFormat(textFormat);
    block = fresh.release();
}

YLabelRef YLabelRef::FromAnsi(const char* text, uint8_t textFormat) {
    return YLabelRef(YString::Static(text), textFormat);
}

namespace YLabelRefImages {

// Image kinds and the position of a new content (image left of the text).
constexpr int32_t kBitmapImage = 0, kStandardIcon = 2, kMessageIcon = 3, kImageLeft = 1;

YLabelRef WithImage(int32_t kind, int32_t index, const void* source, uint8_t alignment, int32_t position) {
    // The null content makes the constructor ask the factory for an empty one. The count is then
    // 1, so GetWritableContent below returns that content without cloning it.
    YLabelRef label(nullptr);
    label.GetWritableContent().AssignImage(kind, index, source, alignment, position);
    return label;
}

} // namespace YLabelRefImages

using namespace YLabelRefImages;

YLabelRef YLabelRef::FromIcon(int32_t iconIndex, uint8_t imageAlignment) {
    return WithImage(kStandardIcon, iconIndex, nullptr, imageAlignment, kImageLeft);
}

YLabelRef YLabelRef::FromMessageIcon(int32_t kind, uint8_t imageAlignment) {
    return WithImage(kMessageIcon, kind, nullptr, imageAlignment, kImageLeft);
}

YLabelRef YLabelRef::FromAnsiWithIcon(const char* text, int32_t iconIndex, int32_t imagePosition) {
    YLabelRef label = WithImage(kStandardIcon, iconIndex, nullptr, 0, imagePosition);
    label.SetText(YString::Static(text));
    return label;
}

YLabelRef YLabelRef::ForBitmap(const YBitmap* bitmap, uint8_t imageAlignment) {
    return WithImage(kBitmapImage, 0, bitmap, imageAlignment, kImageLeft);
}

YLabelRef::YLabelRef(std::unique_ptr<YLabelContentInterface> content) {
    std::unique_ptr<Block> fresh(new Block);
    fresh->content = content ? std::move(content) : NewContent();
    block = fresh.release();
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
    // The handle that takes the count from 1 to 0 deletes the block. Acquire-release order makes
    // the other handles' earlier use of the content complete before the deletion.
    if (block != nullptr && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
    block = nullptr;
}

const YLabelContentInterface& YLabelRef::GetContent() const noexcept {
    return *block->content;
}

YLabelContentInterface& YLabelRef::GetWritableContent() {
    // With a count of 1 no other handle can reach the content, so it is written in place. If Clone
    // throws, this handle still holds the shared block unchanged.
    if (block->count.load(std::memory_order_acquire) >= 2) {
        // Copy before letting go of the shared block: the other handles may
        // drop it meanwhile on another thread.
        std::unique_ptr<Block> copy(new Block);
        copy->content = block->content->Clone();
        Drop();
        block = copy.release();
    }
    return *block->content;
}

int32_t YLabelRef::GetReferenceCount() const noexcept {
    return block != nullptr ? block->count.load(std::memory_order_relaxed) : 0;
}
