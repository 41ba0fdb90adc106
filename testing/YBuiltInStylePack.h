/*
 * Reads the style file from the build output into a new library on each call, so callers do not
 * share one library object.
 */
#pragma once
#include <memory>

#include "core/YString.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "testing/YTestPaths.h"

// The built-in style pack that the build makes.
inline std::shared_ptr<YResourceLibrary> LoadBuiltInStylePack() {
    auto library = std::make_shared<YResourceLibrary>();
    YFileStream file(YString::FromUtf8(YTestBuildPath("resources/style/Neon.ystyle")), YFileStream::kRead);
    library->Load(file);
    return library;
}
