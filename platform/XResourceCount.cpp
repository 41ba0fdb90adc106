#include "platform/XResourceCount.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

int64_t CountOwnXResources(X11Display& display) noexcept {
    Display* d = static_cast<Display*>(display.Handle());
    int eventBase = 0, errorBase = 0;
    if (!XResQueryExtension(d, &eventBase, &errorBase)) return -1;
    XSync(d, False);
    // The default GC is created with the connection: its id names our client.
    const XID ours = XGContextFromGC(DefaultGC(d, DefaultScreen(d)));
    int kinds = 0;
    XResType* types = nullptr;
    if (!XResQueryClientResources(d, ours, &kinds, &types)) return -1;
    int64_t total = 0;
    for (int i = 0; i < kinds; ++i) total += types[i].count;
    if (types) XFree(types);
    return total;
}
