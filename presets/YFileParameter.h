#pragma once
#include <cstdint>
#include <mutex>

#include "core/YArray.h"
#include "core/YString.h"
#include "parameters/YParameter.h"

class YFileNameFilter;

// What a file parameter knows of the control that shows it (the editor
// makes the controls): it hears of new values and of the parameter's end.
// Threads: the UI thread.
class YFileParameterView {
public:
    // Shows the parameter's present value.
    virtual void ShowValue() = 0;
    // The parameter went or bound another view: this one shows no parameter.
    virtual void ForgetParameter() noexcept = 0;

protected:
    ~YFileParameterView() = default;
};

// A parameter whose value is a text (kind 6): a file chosen from a library
// folder, a typed path, or free text. In file mode its normalized value steps
// through the files of the current file's folder, so hosts and generic
// controls can pick another file of that folder. Stored with the state and in
// presets under its key (and key + "CustomPath" for an absolute path). Its
// control (a file selector, a path edit panel or a text edit, made by the
// editor: editor/presets/YFileParameterControls.h) binds as its view and is
// kept in step with the value.
// Threads: the value is set and stored on the UI thread; the normalized
// operations may come from a host thread and take the parameter's lock. The
// controls and their handlers are the UI thread's.
class YFileParameter : public YParameter {
public:
    static constexpr int32_t kKindFile = 6;
    static constexpr int32_t kTextEdit = 0;
    static constexpr int32_t kPathEdit = 1;
    static constexpr int32_t kFileSelector = 2;
    // Set by owners in text edit mode: the edit fills the parent's client area.
    static constexpr int32_t kClientArea = 0x04;
    // The option bit (GetOptions2) beside the visible state that asks the
    // caller placing the control for a row of its own.
    static constexpr uint16_t kOwnRow = 0x04;

    YFileParameter() = default;
    // Waits for a change that another thread is showing, then a view that is
    // still bound forgets the parameter.
    ~YFileParameter() override;

    // Names and registers the parameter; filter (not owned, may be null)
    // chooses the files that file mode steps through.
    static void Setup(YFileParameter& parameter, YParameterOwner* owner, const YString& name,
                      const YString& shortName, const YString& helpText, const YString& value, int32_t mode,
                      const YFileNameFilter* filter);

    const YString& GetValue() const noexcept { return value; }
    void SetValue(const YString& newValue) { value = newValue; }
    int32_t GetMode() const noexcept { return mode & 3; }
    bool FillsClientArea() const noexcept { return (mode & kClientArea) != 0; }
    void SetClientArea(bool on) noexcept { mode = on ? (mode | kClientArea) : (mode & ~kClientArea); }
    const YFileNameFilter* GetFilter() const noexcept { return filter; }
    // The rows the selector's tree and file list show at least.
    int32_t GetListValue() const noexcept { return listValue; }
    void SetListValue(int32_t rows) noexcept { listValue = rows; }
    // The created control's minimal client width; 0 = none.
    int32_t GetMinimalControlWidth() const noexcept { return minimalControlWidth; }
    void SetMinimalControlWidth(int32_t width) noexcept { minimalControlWidth = width; }
    const YString& GetBaseFolder() const noexcept { return baseFolder; }
    void SetBaseFolder(const YString& folder) { baseFolder = folder; }
    bool IsCustomPath() const noexcept { return customPath; }
    void SetCustomPath(bool custom) noexcept { customPath = custom; }

    // The value joined to the base folder (or alone with a custom path).
    YString GetAbsolutePath() const;
    // Reads the folder's file list again when the value's path changed.
    void RefreshFileList();

    int32_t GetKind() const override { return kKindFile; }
    // File mode: the current file's place among the folder's files (0 with
    // fewer than two); 0 in the other modes.
    double GetNormalized() const override;
    double GetValueNormalized() const override { return GetNormalized(); }
    void SetNormalized(double x) override { SetNormalizedChecked(x); }
    // File mode: picks the file at rint((n - 1) x); true when it changed.
    bool SetNormalizedChecked(double x) override;
    YString NormalizedToText(double x) const override;
    // The value's file name without its extension, in every mode.
    YString GetText() const override;
    double GetDefaultNormalized() const override { return 0; }
    void StoreSettings(YXMLStore& store, bool force) override;

    // Binds the view that shows the value (not owned; null unbinds); one
    // bound before forgets the parameter.
    void BindView(YFileParameterView* view);
    YFileParameterView* GetBoundView() const noexcept { return boundView; }
    void DetachControl() override;
    // Re-applies the value after an edit in the view, without telling the
    // host.
    void RefreshAfterEdit();
    // The value changed: the bound view shows it.
    void OnValueChanged(YParameterEventRecord* record);

private:
    void RefreshLocked() const;

    YString value;
    int32_t mode = kTextEdit;
    YString baseFolder;
    bool customPath = false;
    const YFileNameFilter* filter = nullptr;
    int32_t listValue = 8;
    int32_t minimalControlWidth = 0;
    // Guards the file list, the cached path and the current index.
    mutable std::mutex lock;
    mutable YString cachedPath;
    mutable YStringArray files;
    mutable int32_t currentIndex = -1;
    YFileParameterView* boundView = nullptr;
};
