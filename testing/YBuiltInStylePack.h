#pragma once
#include <memory>

#include "core/YString.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"

// The built-in style pack that the build makes, for tests whose target
// defines YLIB_BUILT_IN_STYLE_PACK as its path.
#ifdef YLIB_BUILT_IN_STYLE_PACK
inline std::shared_ptr<YResourceLibrary> LoadBuiltInStylePack() {
    auto library = std::make_shared<YResourceLibrary>();
    YFileStream file(YString::FromUtf8(YLIB_BUILT_IN_STYLE_PACK), YFileStream::kRead);
    library->Load(file);
    return library;
}
#endif
