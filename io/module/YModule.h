#pragma once
#include <atomic>
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "io/streams/YFileStream.h"
#include "runtime/YEvent.h"

class YResourceLibrary;

// The per-product object of the loaded library: one exists per product name
// while a plug-in instance of that product is attached. Its construction
// starts the process-wide services (sockets, the embedded resources, the
// font system) and its destruction stops them; it knows where the library
// lies and under which folder name the product keeps its data. It lives in
// the stream layer because it loads resource libraries.
// Threads: created and destroyed under the registry lock (YModuleRegistry,
// YModuleDecRef), usually on the host's UI thread; the reference count is
// atomic; the data path operations may run on any thread.
class YModule : public YEventReceiver {
public:
    // Switches denormals-are-zero and flush-to-zero on for the calling
    // thread, which becomes the main thread. Throws "WinSock could not be
    // initialized." (code 512) when the sockets cannot start, and the
    // resource library's error for a damaged embedded blob.
    YModule();
    ~YModule() override;

    virtual void SetName(const YString& newName) { name = newName; }
    // Records the library path and, unless set already, the data folder name
    // (the library file name without extension), and reads the resource
    // library file beside the library (extension "yrf") when no embedded
    // library was loaded. Never throws.
    virtual void Initialize();

    const YString& GetName() const noexcept { return name; }
    const YString& GetLibraryPath() const noexcept { return libraryPath; }
    // The folder below the vendor folders where this product keeps its files;
    // the product plug-in sets its own.
    const YString& GetDataFolderName() const noexcept { return dataFolderName; }
    void SetDataFolderName(const YString& folder) { dataFolderName = folder; }
    uint64_t GetMainThreadId() const noexcept { return mainThreadId; }
    int32_t GetReferenceCount() const noexcept { return referenceCount.load(); }
    YStringArray& GetTextList() noexcept { return textList; }
    YConsoleStream& GetConsole() noexcept { return console; }
    const YString& GetDocumentWord() const noexcept { return documentWord; }

    // --- Data paths ---
    // Paths below the vendor's per-user folder (XDG config) and machine-wide
    // folder (/etc/xdg), each followed by "QuorvaneDigital". A product path
    // is a folder below them, the empty text the vendor folder itself.
    // Creation and copy failures never leave these operations: the composed
    // path is returned, and the caller's file access reports the failure.

    // The per-user folder when it exists; else, with fallBack, the
    // machine-wide one (created); else the per-user one, created.
    static YString GetDataPath_User(YString productPath, bool fallBack);
    // The machine-wide folder, created when missing.
    static YString GetDataPath_Global(YString productPath);
    // The file in the module's per-user folder (created). With copy, a
    // missing file is first copied from the machine-wide folder when it is
    // there.
    static YString GetDataPath_File_User(const YModule& module, YString fileName, bool copy);
    // The same in the vendor's own per-user folder.
    static YString GetDataPath_File_User(YString fileName, bool copy);
    // The file in the module's machine-wide folder; the folder is created,
    // the file never.
    static YString GetDataPath_File_Global(const YModule& module, YString fileName);
    static YString GetDataPath_File_Global(YString fileName);

    // Where the vendor folders come from: YFile::GetSystemFolder, or for
    // tests a function that points them into a temporary folder (null puts
    // the system's back). Returns the previous source.
    using FolderSource = YString (*)(int32_t index);
    static FolderSource SetSystemFolderSource(FolderSource source) noexcept;

    // An address inside the binary whose path Initialize records; null means
    // the program itself. It starts as the framework's own binary.
    static void SetLibraryModuleHandle(const void* address) noexcept;
    static const void* GetLibraryModuleHandle() noexcept;

    // Loads a resource library file (extension "yrf") into library.
    static void ReadLibraryFile(YResourceLibrary& library, const YString& path);

private:
    friend void YModuleAddRef(YModule* module) noexcept;
    friend void YModuleDecRef(YModule* module) noexcept;

    std::atomic<int32_t> referenceCount{0};
    YString name;
    YString libraryPath;
    YString dataFolderName;
    uint64_t mainThreadId = 0;
    YStringArray textList;
    YConsoleStream console;
    YString documentWord;
};

// The modules by product name; it owns them. Look-up, insertion and removal
// happen under the registry lock of the library globals, and a module is
// built, initialised and destroyed while that lock is held.
// Threads: any.
class YModuleRegistry {
public:
    // The product's module factory (YProductModule::Create, installed when the
    // library loads). Makes the product's module object for a name; the module's name must
    // be that name.
    using Factory = YModule* (*)(const YString& name);

    YModuleRegistry() = delete;

    // GetOrCreateModule without the result; the host entries call it first.
    static void EnsureModule(const YString& name);
    // The registered module of the name, else a new one from the factory,
    // registered and initialised. Adds no reference. Exceptions of the
    // module's construction pass to the caller, and nothing is registered.
    // Null when the factory makes nothing.
    static YModule* GetOrCreateModule(const YString& name);
    // GetOrCreateModule and one reference in one step under the lock, so
    // that no release on another thread can destroy the module between the
    // look-up and the reference. Released with YModuleDecRef.
    static YModule* Acquire(const YString& name);
    // The registered module or null; creates nothing and adds no reference.
    static YModule* Find(const YString& name);
    static int32_t Count();
    // Whether the library's static destructors have begun: the process
    // exits or the library is unloaded. Modules deleted from then on leave
    // what other libraries hold for them (the X connection, GL contexts) to
    // the process, since those libraries may be finishing too.
    static bool IsLibraryFinishing() noexcept;

    // Replaces the factory (null: a plain YModule named after the product);
    // returns the previous one.
    static Factory SetModuleFactory(Factory factory) noexcept;
};

// One reference for an attached plug-in interface.
void YModuleAddRef(YModule* module) noexcept;
// Releases a reference under the registry lock. The last one unregisters
// and destroys the module, and when no module remains, the library globals
// are released (worker pools stopped and joined, shared tables freed). A
// release of a module that holds no reference changes nothing, and a module
// that the registry does not hold is never deleted here.
void YModuleDecRef(YModule* module) noexcept;
