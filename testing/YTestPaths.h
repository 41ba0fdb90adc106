#pragma once
#include <string>
#include <string_view>

// Where a test finds what the build made and what the tree holds: the build
// folder is the nearest folder above the test program that holds
// CMakeCache.txt, and the tree is the one that cache was configured from.
// Found at run time, so that no compiled text names a folder and a clone in
// another folder reuses the compiler cache's objects. A program outside a
// build folder fails the test that asks.
// Threads: any.
std::string YTestBuildPath(std::string_view relative);
std::string YTestSourcePath(std::string_view relative);
// A screenshot's path in the build's "screenshots" folder, where a person
// looks at what the GUI tests drew; the folders on the way are made.
std::string YTestScreenshotPath(std::string_view name);

// The built plug-in bundle and its shared library.
std::string YTestBundlePath();
std::string YTestPluginBinaryPath();
