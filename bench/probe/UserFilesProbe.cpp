// What each reader of a user file costs on hostile files: compressed
// element bombs and 100 MB documents of one text value (YBX, a settings
// file's '$' line, XML text). Each read runs in a fresh process of its own
// (the product started, the user folders in a temporary folder) and prints
// one row: reader, file, whether it was refused, seconds and the rise of
// the resident peak in MB.
//   ylib_user_files_probe [READER-NAME-PART]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "product/CustomPlugin.h"
#include "testing/YHostileDocuments.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YUserFileReaders.h"

namespace {

// Some 360 KB compressed; and one just below the loader's general limit
// of two million nodes.
constexpr int64_t kBombElements = 36000000;
constexpr int64_t kNearLimitElements = 1990000;
constexpr int64_t kLargeBytes = int64_t(100) << 20;

// The product started on a test host, as the readers need it.
struct StartedProduct {
    StartedProduct() {
        SetWarningBoxHook([](const YString&) {});
        YPluginCreationInfo info;
        info.productName = YString("OstrelCompressor");
        info.category = YString("Dynamics");
        plugin = CreateCustomPlugin(info);
        if (!host.Start(plugin, 48000, 2, 2, 512)) _exit(2);
        module = YModuleRegistry::Acquire(YString("UserFilesProbe"));
        module->SetDataFolderName(YString("OstrelCompressor"));
    }
    ~StartedProduct() { YModuleDecRef(module); }
    YTestHostAdapter host;
    CustomPlugin* plugin = nullptr;
    YModule* module = nullptr;
};

struct HostileFile {
    const char* name;
    std::function<std::string(const std::string& root)> bytes;
};

// One read in this (forked) process; the row on standard output.
void Measure(size_t readerIndex, const HostileFile& file) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    StartedProduct product;
    const YUserFileReaders::Reader reader =
        YUserFileReaders::All(*product.plugin, *product.module)[readerIndex];
    folder.WriteFile("hostile", file.bytes(reader.root));
    bool refused = false;
    const auto start = std::chrono::steady_clock::now();
    const int64_t rise =
        YHostileDocuments::PeakRiseKB([&] { refused = reader.refuses(folder.TextOf("hostile")); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("| %s | %s | %s | %.2f | %.0f |\n", reader.name, file.name, refused ? "refused" : "LOADED",
                seconds, double(rise) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const HostileFile files[] = {
        {"element bomb, 36 M elements",
         [](const std::string& root) { return YHostileDocuments::DeflatedElementBomb(root, kBombElements); }},
        {"element bomb, 1.99 M elements",
         [](const std::string& root) {
             return YHostileDocuments::DeflatedElementBomb(root, kNearLimitElements);
         }},
        {"100 MB YBX text",
         [](const std::string& root) {
             const std::string name =
                 root.substr(1, root.find(' ') == std::string::npos ? std::string::npos : root.find(' ') - 1);
             return YHostileDocuments::LargeYBXText(name, kLargeBytes);
         }},
        {"100 MB '$' line",
         [](const std::string&) { return YHostileDocuments::LargeDollarLine(kLargeBytes); }},
        {"100 MB XML text",
         [](const std::string& root) { return YHostileDocuments::LargeXMLText(root, kLargeBytes); }},
    };
    // The names, from a table made once without readers' side effects.
    std::vector<std::string> names;
    {
        YTemporaryFolder folder;
        YScopedUserFolders user(folder);
        StartedProduct product;
        for (const YUserFileReaders::Reader& reader : YUserFileReaders::All(*product.plugin, *product.module))
            names.push_back(reader.name);
    }
    std::printf("| reader | file | outcome | seconds | peak rise (MB) |\n|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (size_t r = 0; r < names.size(); ++r) {
        if (!only.empty() && names[r].find(only) == std::string::npos) continue;
        for (const HostileFile& file : files) {
            const pid_t child = fork();
            if (child == 0) {
                Measure(r, file);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::printf("| %s | %s | probe failed (%d) | | |\n", names[r].c_str(), file.name, status);
        }
    }
    return 0;
}
