#pragma once
#include <string>
#include <vector>

// What a user's folder may hold where a reader looks for one of its files:
// things that are no readable document of its kind, each of which the
// reader must refuse at once, at the cost of what the file's size is.
// Threads: the test's own thread.
namespace YHostileFiles {

enum class Kind { Damaged, Pipe, ZeroDevice, LinkLoop, Folder, SparseGigabyte, Unreadable };

struct Sample {
    Kind kind;
    const char* name;
};

// Every kind, with a name for the failure messages.
std::vector<Sample> All();

// Makes path (its folders first, whatever was there removed) a file of the
// kind; document is a sound document of the reader's kind, of which the
// damaged file holds the first half and the unreadable file all (the sparse
// file is one hole, zeros). False, and nothing there, when this process
// cannot make the kind: a process that reads every file whatever its
// rights (root) has no unreadable file.
bool Make(Kind kind, const std::string& path, const std::string& document);

} // namespace YHostileFiles
