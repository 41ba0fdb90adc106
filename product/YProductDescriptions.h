#pragma once
#include <cstddef>
#include <cstdint>

// The product's two descriptions as the library embeds them: zlib-compressed
// YBX, compiled at build time from product/descriptions/*.xml by
// ostrel-describe. The first names the product, sets its options and lays
// out its editor (root "plugin"); the second is the modular settings that
// build the module chain and the multiparameters (root "YXXXsettings").
extern const uint8_t kProductDescription[];
extern const size_t kProductDescriptionSize;
extern const uint8_t kProductChain[];
extern const size_t kProductChainSize;

// The product's embedded resource library, laid out as YResourceLibrary
// reads it in place: the built-in style pack as its resource "ystyle",
// written at build time from resources/style by ostrel-stylepack.
extern const uint8_t kProductResources[];
extern const size_t kProductResourcesSize;

// Makes the product's module object the one the module registry creates for
// every host entry, records the product's embedded resources and makes the
// modules' styles the style of style packs. Runs at
// library load; later calls do nothing. Threads: any (once).
void RegisterProductResources();
