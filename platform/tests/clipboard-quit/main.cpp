// A program that takes the clipboard with a text, ends the clipboard (which
// leaves the hand-over to a clipboard manager to the clipboard's thread) and
// returns from main at once, as a host quits right after its editor closed.
// Exits 0 when the clipboard took the text and a manager ran to take it.
//   x11-clipboard-quit TEXT
#include "platform/X11Clipboard.h"
#include "platform/X11Display.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    X11Display* display = X11Display::Open();
    if (!display) return 3;
    int code = 4;
    {
        X11Clipboard clipboard(*display);
        if (clipboard.SetText(argv[1]) && clipboard.HandOver() == X11Clipboard::HandOverResult::Started)
            code = 0;
    }
    X11Display::Close();
    return code;
}
