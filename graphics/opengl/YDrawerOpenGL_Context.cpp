// The contexts: the process-wide GLX configuration, hidden window and global
// context; each window's set-up, bring-up and release; the teardown.
#include <GL/glew.h>
#include <atomic>
#include <string>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLTexture.h"

namespace {

// Created on the first use, destroyed by GLGlobalTeardown. It holds a
// reference of the X connection while anything of it exists, so the
// connection outlives every GL object made on it.
struct GlobalGL {
    // Null until ChooseFormat opens the connection. A pointer here means one reference is held,
    // which GLGlobalTeardown gives back.
    X11Display* display = nullptr;
    // Set on the first attempt whatever its outcome, so later calls reuse the stored answer. Only
    // the teardown clears it.
    bool formatTried = false;
    bool formatChosen = false;
    // Library or PixelFormat after a failed choice, None while it is untried or succeeded.
    // GLWindowSetup reads it to tell which step to report.
    YGLSetupStep formatFailure = YGLSetupStep::None;
    std::string formatReason;
    GLX::PixelFormat format;
    X11Window::Visual visual;
    // This window and its drawable stay when a later step of the global bring-up fails, and the
    // next set-up goes on from them.
    unsigned long hiddenWindow = 0;
    unsigned long hiddenDrawable = 0;
    void* context = nullptr;
    YGLSetupStep forced = YGLSetupStep::None;
};

// Allocated once and never deleted, so no destructor runs on it at process exit. GLGlobalTeardown
// resets the fields in place instead.
GlobalGL& Global() noexcept {
    static GlobalGL* const global = new GlobalGL;
    return *global;
}

// Goes up when GLWindowBringUp generates a framebuffer and down when DeleteFramebuffer deletes it.
std::atomic<int64_t> framebuffersAlive{0};

// Each text ends in a space because GLWindowSetup appends the reason straight after it.
const char* StepText(YGLSetupStep step) noexcept {
    switch (step) {
    case YGLSetupStep::Library:
        return "Error opening OpenGL library. ";
    case YGLSetupStep::GlobalDevice:
        return "Error creating global device context. ";
    case YGLSetupStep::PixelFormat:
        return "Error retrieving OpenGL pixel format. ";
    case YGLSetupStep::GlobalFormat:
        return "Error initializing global device context. ";
    case YGLSetupStep::GlobalContext:
        return "Error creating global OpenGL context. ";
    case YGLSetupStep::WindowFormat:
        return "Error initializing OpenGL pixel format. ";
    case YGLSetupStep::Context:
        return "Error creating OpenGL context. ";
    case YGLSetupStep::Join:
        return "Error joining OpenGL context to global. ";
    case YGLSetupStep::None:
        break;
    }
    return "";
}

// Takes the connection's reference, checks GLX and chooses the
// configuration, once: a server without GLX stays without it.
void ChooseFormat(GlobalGL& g, X11Display& display) {
    if (g.formatTried) return;
    g.formatTried = true;
    // The reference is taken before GLX is asked anything, so it is held even when the choice
    // fails. The queries themselves use the display passed in.
    if (!g.display) g.display = X11Display::Open();
    if (!g.display) {
        g.formatFailure = YGLSetupStep::Library;
        g.formatReason = "There is no X connection.";
        return;
    }
    if (!GLX::IsAvailable(display, g.formatReason)) {
        g.formatFailure = YGLSetupStep::Library;
        return;
    }
    if (!GLX::ChoosePixelFormat(display, g.format, g.formatReason)) {
        g.formatFailure = YGLSetupStep::PixelFormat;
        return;
    }
    g.formatChosen = true;
    // Copied from the format, so it means something only once formatChosen is set. GLWindowVisual
    // hands out a pointer to it on that condition.
    g.visual = X11Window::Visual{g.format.visual, g.format.depth, g.format.colormap};
}

} // namespace

int64_t YDrawerOpenGL::FramebuffersAlive() noexcept {
    return framebuffersAlive.load();
}

// The step stays forced through every set-up until this is called again. Passing None ends it, and
// the teardown leaves it as it is.
void GLForceSetupFailure(YGLSetupStep step) noexcept {
    Global().forced = step;
}

bool GLHasGlobalContext() noexcept {
    return Global().context != nullptr;
}

// Chooses the configuration if nobody has yet, so it can be asked before the first window exists.
// The pointer leads into the global state, whose visual the teardown resets; null means that no
// configuration could be chosen.
const X11Window::Visual* GLWindowVisual(X11Display& display) noexcept {
    GlobalGL& g = Global();
    GuardBorder("GLWindowVisual", [&] { ChooseFormat(g, display); });
    return g.formatChosen ? &g.visual : nullptr;
}

// Runs the steps in order and stops at the first that fails. On failure the drawer gives up all it
// got and errorText says why, while global objects already made are kept for the next window.
bool GLWindowSetup(YDrawerOpenGL& drawer, unsigned long window) {
    GlobalGL& g = Global();
    drawer.errorText = YString();
    std::string reason;
    // A step fails when the system refuses it or a test asks it to.
    const auto refused = [&](YGLSetupStep step, bool ok) {
        // A forced step counts as refused even when it worked, so the callers below must expect
        // real objects behind a refusal. The reason is cleared because it would describe something
        // else.
        if (g.forced != step) return !ok;
        reason.clear();
        return true;
    };
    const YGLSetupStep failed = [&] {
        X11Display* display = X11Display::Current();
        if (!display) {
            reason = "There is no X connection.";
            return YGLSetupStep::Library;
        }
        ChooseFormat(g, *display);
        reason = g.formatReason;
        // Only a Library failure stops here. A formatFailure of PixelFormat passes this test and
        // is caught by the next one, since formatChosen is then false.
        if (refused(YGLSetupStep::Library, g.formatFailure != YGLSetupStep::Library))
            return YGLSetupStep::Library;
        if (refused(YGLSetupStep::PixelFormat, g.formatChosen)) return YGLSetupStep::PixelFormat;
        reason.clear();
        // Done for the first window only. The order is fixed: the drawable is made on the hidden
        // window, and the context is made last, so a non-null context means all three exist.
        if (!g.context) {
            g.hiddenWindow =
                g.hiddenWindow ? g.hiddenWindow : GLX::CreateHiddenWindow(*display, g.format, reason);
            if (refused(YGLSetupStep::GlobalDevice, g.hiddenWindow != 0)) return YGLSetupStep::GlobalDevice;
            g.hiddenDrawable = g.hiddenDrawable
                                   ? g.hiddenDrawable
                                   : GLX::CreateDrawable(*display, g.format, g.hiddenWindow, reason);
            if (refused(YGLSetupStep::GlobalFormat, g.hiddenDrawable != 0)) return YGLSetupStep::GlobalFormat;
            g.context = GLX::CreateContext(*display, g.format, nullptr, reason);
            if (refused(YGLSetupStep::GlobalContext, g.context != nullptr)) {
                // After a forced refusal there may be a real context here. It must go and the
                // field must be null, or the next set-up would skip this block.
                GLX::DestroyContext(*display, g.context);
                g.context = nullptr;
                return YGLSetupStep::GlobalContext;
            }
            GetOpenGLProcessState().globalContext.store(true);
        }
        // Stored before the drawable and the context are made, because ReleaseContext destroys
        // both through drawer.display if a later step fails.
        drawer.display = display;
        drawer.window = window;
        if (refused(YGLSetupStep::WindowFormat, GLX::HasFormatVisual(*display, window, g.format, reason)))
            return YGLSetupStep::WindowFormat;
        drawer.drawable = GLX::CreateDrawable(*display, g.format, window, reason);
        if (refused(YGLSetupStep::WindowFormat, drawer.drawable != 0)) return YGLSetupStep::WindowFormat;
        // GLX joins a context to another as it creates it: when only a
        // context of its own can be made, the joining is what failed.
        drawer.context = GLX::CreateContext(*display, g.format, g.context, reason);
        if (refused(YGLSetupStep::Join, drawer.context != nullptr)) {
            // The second attempt writes to a string of its own, so the message keeps the reason
            // why the joined context was refused.
            std::string alone;
            void* single = GLX::CreateContext(*display, g.format, nullptr, alone);
            const bool joinFailed = single != nullptr || g.forced == YGLSetupStep::Join;
            GLX::DestroyContext(*display, single);
            return joinFailed ? YGLSetupStep::Join : YGLSetupStep::Context;
        }
        // Real Context failures are found in the branch above. This line refuses only when a test
        // forces the step; the context made is then destroyed by ReleaseContext.
        if (refused(YGLSetupStep::Context, true)) return YGLSetupStep::Context;
        return YGLSetupStep::None;
    }();
    if (failed == YGLSetupStep::None) return true;
    // Without a connection, for instance, the text becomes "Error opening OpenGL library. There is
    // no X connection."
    YString message = YString::Static(StepText(failed));
    message.Append(reason.empty() ? YString::Static("No error description available.")
                                  : YString::FromUtf8(reason));
    drawer.ReleaseContext();
    drawer.errorText = message;
    return false;
}

// Needs a drawer that GLWindowSetup has accepted. Returns true when the window must be repainted
// in full, false when it has a framebuffer texture that EnsureFramebufferSize could size.
bool GLWindowBringUp(YDrawerOpenGL& drawer, int32_t enableSetting) {
    YOpenGLProcessState& state = GetOpenGLProcessState();
    drawer.MakeCurrent();
    // Deleting textures takes a current context, so the waiting deletions are carried out as soon
    // as there is one.
    YOpenGLTexture::FlushTextureDeleteQueue();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    state.maxTextureSize = largest;
    if (largest <= 2048) state.nonPowerOfTwo = false;
    // Stays true on every path that ends without a sized framebuffer: GLEW failing, a texture
    // limit of 4096 or less, no framebuffer extension, enableSetting 2, or a refused name.
    bool fullRepaint = true;
    if (glewInit() != GLEW_OK) {
        state.nonPowerOfTwo = true;
    } else if (largest > 4096 && GLEW_ARB_framebuffer_object && enableSetting != 2) {
        // Errors left by earlier calls are drained first, or the check below would blame
        // glGenFramebuffers for them.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLuint made = 0;
        glGenFramebuffers(1, &made);
        if (glGetError() == GL_NO_ERROR && made) {
            drawer.framebuffer = made;
            framebuffersAlive.fetch_add(1);
            glBindFramebuffer(GL_FRAMEBUFFER, made);
            GLuint texture = 0;
            glGenTextures(1, &texture);
            if (glGetError() != GL_NO_ERROR || !texture) {
                // Unbound here because DeleteFramebuffer zeroes the member, and the unbinding at
                // the end of the function is then skipped.
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                drawer.DeleteFramebuffer();
            } else {
                drawer.framebufferTexture = texture;
                glBindTexture(GL_TEXTURE_2D, texture);
                fullRepaint = drawer.EnsureFramebufferSize() == 0;
                glBindTexture(GL_TEXTURE_2D, 0);
            }
        }
    }
    // The binding belongs to this context, so it is undone before RestoreCurrent; later drawing
    // then goes to the window again.
    if (drawer.framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawer.RestoreCurrent();
    return fullRepaint;
}

// The drawer's context must be current. The two names are tested separately because a framebuffer
// can exist without its texture, as when glGenTextures fails during bring-up.
void YDrawerOpenGL::DeleteFramebuffer() noexcept {
    if (framebuffer) {
        glDeleteFramebuffers(1, &framebuffer);
        framebuffersAlive.fetch_sub(1);
    }
    if (framebufferTexture) glDeleteTextures(1, &framebufferTexture);
    framebuffer = framebufferTexture = 0;
    framebufferTextureSize = YPoint{};
}

// Works from any stage of set-up: each handle is tested before its release and zeroed after it, so
// a second call finds nothing to destroy.
void YDrawerOpenGL::ReleaseContext() noexcept {
    if (context && display && (framebuffer || framebufferTexture)) {
        MakeCurrent();
        // MakeCurrent may not succeed, and GL deletions without this context would miss their
        // objects or hit another context's.
        if (current) DeleteFramebuffer();
        RestoreCurrent();
    }
    partPresenter.reset();
    partRead = YBitmap();
    partShown = YBitmap();
    pixelWidth = pixelHeight = 0;
    stripVertexCount = 0;
    // Repeated for the case that the context could not be made current and DeleteFramebuffer did
    // not run.
    framebuffer = framebufferTexture = 0;
    framebufferTextureSize = YPoint{};
    if (context) {
        // GLX puts off destroying a context while it is current, so it is let go first.
        if (current) RestoreCurrent();
        GLX::DestroyContext(*display, context);
        context = nullptr;
    }
    if (drawable) {
        GLX::DestroyDrawable(*display, drawable);
        drawable = 0;
    }
    window = 0;
}

// Meant for when no window uses GL any more. Afterwards the state is as before the first use,
// apart from a forced step, and the next set-up builds it again.
void GLGlobalTeardown() noexcept {
    GlobalGL& g = Global();
    YOpenGLTexture::DestroyAll();
    if (g.context && g.display) {
        GLX::SavedCurrent saved;
        if (GLX::MakeCurrent(*g.display, g.hiddenDrawable, g.context, saved)) {
            // Flushed after DestroyAll and before the context goes, since the queued deletions
            // need a context that shares the textures.
            YOpenGLTexture::FlushTextureDeleteQueue();
            GLX::RestoreCurrent(*g.display, saved);
        }
        GLX::DestroyContext(*g.display, g.context);
    }
    g.context = nullptr;
    GetOpenGLProcessState().globalContext.store(false);
    if (g.display) {
        // The reverse of the creation order: the drawable was made on the hidden window, and the
        // window was made with the format.
        GLX::DestroyDrawable(*g.display, g.hiddenDrawable);
        GLX::DestroyHiddenWindow(*g.display, g.hiddenWindow);
        GLX::FreePixelFormat(*g.display, g.format);
    }
    g.hiddenDrawable = g.hiddenWindow = 0;
    g.formatTried = g.formatChosen = false;
    g.formatFailure = YGLSetupStep::None;
    g.formatReason.clear();
    g.visual = X11Window::Visual{};
    if (g.display) {
        // The reference is given back last, after every GLX call that needs the connection. The
        // null pointer makes the next ChooseFormat open it anew.
        g.display = nullptr;
        X11Display::Close();
    }
}
