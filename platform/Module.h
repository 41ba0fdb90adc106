#pragma once
#include <string>

// The binary that holds the framework, and the process-wide services that the
// framework's module object starts and stops. A binary is named by any
// address inside it, in place of a module handle.
// Threads: any.

// An address inside the binary (the plug-in's shared library, or a program
// linked with the framework) that holds this code.
const void* OwnModuleAddress() noexcept;

// Absolute path of the binary that holds address, symbolic links resolved.
// Null, or an address inside the program itself, names the program. Empty
// when the system cannot tell.
std::string ModuleFilePath(const void* address);

// Socket support for the process. BSD sockets need no start-up, so starting
// always succeeds and stopping has nothing to undo.
bool StartSockets() noexcept;
void StopSockets() noexcept;
