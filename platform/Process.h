#pragma once
#include <string>
#include <vector>

// Starting other programs. A program is started with posix_spawnp and an
// argument vector, never through a shell, so no text is ever interpreted as
// a command line. The started program gets its own working folder without
// the host process's folder changing, no open descriptor of the host beyond
// standard input, output and error, and default signal handling.
// Threads: any; the list of programs left running is guarded.

// Starts file (searched in PATH when it holds no '/') with the arguments
// after it; an empty workingDirectory keeps the host's. Returns the process
// id, or -1 with errno set when the program could not be started (missing,
// not executable, the folder missing).
int StartProgram(const std::string& file, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory);
// Waits for a started program to end; its exit code, 128 plus the signal
// number when a signal ended it, or -1 when it cannot be waited for.
int WaitForProgram(int processId) noexcept;
// Lets a started program run on without waiting; it is collected once it
// has ended, on a later start or release, so that it does not stay behind as
// a zombie.
void ReleaseProgram(int processId);

// Whether StartProgram would find a program of that name (one holding no
// '/' is searched in PATH, an empty entry of PATH being the working folder)
// that this user may run.
bool IsProgramInstalled(const std::string& file);

// What an address names, by its scheme (letters, digits, '+', '-', '.'
// after a first letter, then ':'); a one-letter scheme is taken for a
// drive ("C:") and so for no scheme.
enum class AddressScheme { None, Web, Mail, Other };
AddressScheme SchemeOf(const std::string& text) noexcept;

// Hands a web page (http, https), a mail address (mailto) or a local file or
// folder to the desktop's opener, xdg-open. Another scheme is refused with
// EINVAL. Returns the opener's process id (to wait for or release), or -1.
int OpenWithDesktop(const std::string& target, const std::string& workingDirectory);
