#pragma once
#include "core/YString.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"

class YStream;

// The message of a load or read that failed with an exception other than
// YException, std::bad_alloc above all (code 256, as for damaged data).
constexpr char kXMLLoadFailure[] = "There is not enough memory to load the document.";

// Whole documents: an item tree saved to and loaded from a stream, a file or
// a "$" text line, in every stored form (compressed or plain YBX, compressed
// or plain XML text, base64 of one of them). The item itself only holds the
// tree; which form to write, which forms to try, the load budgets and the
// safe replacement of files are this class's.
// Threads: the calling thread, one document at a time per tree.
class YXMLDocument {
public:
    // Writes the tree as compressed or plain YBX, or as XML text when
    // "DisableYBX" is on.
    static void Save(const YXMLItem& root, YStream& stream, bool compress);
    // The document is built in memory first; the file is replaced only when complete.
    static void SaveToFile(const YXMLItem& root, const YString& path, bool compress);
    static void SaveToTextFile(const YXMLItem& root, const YString& path, bool compress);
    // "$" and the base64 of the compressed saved form (the clipboard's form).
    static YString SaveToBase64Text(const YXMLItem& root);
    // That text as one line (CR LF) of a file, replaced as SaveToFile does.
    static void SaveToBase64File(const YXMLItem& root, const YString& path);

    // Every load counts the tree it builds against limits (YXMLLoadBudget):
    // the tighter of the calling thread's and those the caller passes for
    // the kind of document it reads (a reader of outside files passes what
    // such a file can be). A document that passes them is refused with
    // YException code 256, no other form is tried, and what was built of
    // it goes back to the system at once. No load lets out an exception
    // other than YException: any other (std::bad_alloc above all) counts as
    // damaged data, or where a reader's error goes to the caller becomes
    // kXMLLoadFailure (code 256).
    // Lenient: tries compressed or plain YBX, compressed or plain XML text,
    // then a "$" line; input matching none leaves an empty or partial tree.
    // A refusal for size leaves the item empty.
    static void Load(YXMLItem& root, YStream& stream, const YXMLLoadLimits& limits = {});
    // For everything that replaces live data: throws code 256 when no form
    // was read completely, and then root keeps what it held.
    static void LoadStrict(YXMLItem& root, YStream& stream, const YXMLLoadLimits& limits = {});
    static void LoadFile(YXMLItem& root, const YString& path, const YXMLLoadLimits& limits = {});
    static void LoadFileStrict(YXMLItem& root, const YString& path, const YXMLLoadLimits& limits = {});
    static void LoadYBX(YXMLItem& root, YStream& stream);
    static void LoadXMLText(YXMLItem& root, YStream& stream);

    // The readers and the writer of one form, at the stream's position.
    // Clears root and reads XML text.
    static void ReadXMLText(YXMLItem& root, YStream& stream);
    // Clears root and reads a YBX document.
    static void ReadYBX(YXMLItem& root, YStream& stream);
    // compress: through zlib, and then always compact.
    static void WriteXMLText(const YXMLItem& root, YStream& stream, bool compress, bool compact);
};
