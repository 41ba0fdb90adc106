#include <cstdio>

#include "RenderOptions.h"

int main(int argc, char** argv) {
    try {
        RenderOptions options = ParseRenderOptions(argc - 1, argv + 1, "");
        if (options.help) std::fputs(RenderUsage("").c_str(), stdout);
        return 0;
    } catch (const RenderError& error) {
        std::fprintf(stderr, "ostrel-render: %s\n", error.what());
        return 1;
    }
}
