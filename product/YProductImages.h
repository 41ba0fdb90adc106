#pragma once
#include <cstddef>
#include <cstdint>

// One of the product's embedded images: a YIMG container under its name,
// or a film strip of frameCount containers of a frame each, back to back,
// frameEnds[k] where frame k's ends (null for one container).
struct YEmbeddedImage {
    const char* name;
    const uint8_t* data;
    size_t size;
    const int32_t* frameEnds;
    int32_t frameCount;
};

// The product's 27 images, drawn at build time by ostrel-productart, in the
// order they are registered.
extern const YEmbeddedImage kProductImages[];
extern const size_t kProductImageCount;

// Registers the product's images in the global image registry on the first
// call in the process, undecoded: each decodes when a control first shows
// it, at the size it is shown (a film strip frame by frame), so that an
// image the zoom does not use costs nothing; later calls return at once.
// Called before every editor panel is built.
// Threads: the GUI thread that creates editors.
void RegisterProductImages();
