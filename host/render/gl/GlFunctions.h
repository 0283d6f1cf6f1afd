// How the GL back end reaches libepoxy, which is opened the first time a context or back end is
// made, so programs that never draw skip its loading and its thousands of start-up relocations.
// The back end calls GL as usual (glClear, eglMakeCurrent): libepoxy's header names them its
// dispatch pointers, and the lines at the end read those pointers through the table bound here.
// A function used anywhere in the back end must be listed here: one that is not fails to link,
// as libepoxy is not linked. OSMesa contexts, which libepoxy can't find on its own, have every
// listed GL entry point written into its dispatch.
#pragma once

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <functional>
#include <string>

#include "host/core/SharedLibrary.h"

namespace host::gl {

// A macro passed as X may use its argument only through # or ##: libepoxy's header defines glClear
// as a macro for epoxy_glClear, and a plain use would be expanded first. A new function needs two
// edits, its name here and its line at the end. With the name alone, a call still refers to
// libepoxy's own symbol and does not link; with the line alone, it names a member EpoxyApi lacks
// and does not compile.
#define ASHGROVE_GL_ENTRY_POINTS(X)                                                                   \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer)    \
    X(glBindSampler) X(glBindTexture) X(glBindVertexArray) X(glBlendFuncSeparate)                      \
    X(glBlitFramebuffer) X(glBufferData) X(glCheckFramebufferStatus) X(glClear) X(glClearColor)        \
    X(glClearDepth) X(glClearStencil) X(glColorMask) X(glCompileShader) X(glCopyTexSubImage2D)         \
    X(glCreateProgram) X(glCreateShader) X(glCullFace) X(glDeleteBuffers) X(glDeleteFramebuffers)      \
    X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteSamplers) X(glDeleteShader)                  \
    X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) X(glDisable)             \
    X(glDisableVertexAttribArray) X(glDrawArrays) X(glDrawBuffer) X(glDrawElements)                    \
    X(glDrawElementsInstanced) X(glEnable) X(glEnableVertexAttribArray) X(glFinish) X(glFlush)         \
    X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glFrontFace) X(glGenBuffers)              \
    X(glGenFramebuffers) X(glGenRenderbuffers) X(glGenSamplers) X(glGenTextures) X(glGenVertexArrays)  \
    X(glGenerateMipmap) X(glGetActiveUniform) X(glGetError) X(glGetIntegerv) X(glGetProgramInfoLog)    \
    X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetString) X(glGetUniformLocation)    \
    X(glGetUniformfv) X(glGetUniformiv) X(glLinkProgram) X(glPixelStorei) X(glPolygonOffset)           \
    X(glReadBuffer) X(glReadPixels) X(glRenderbufferStorage) X(glRenderbufferStorageMultisample)       \
    X(glSamplerParameteri) X(glScissor) X(glShaderSource) X(glStencilFunc) X(glStencilMask)            \
    X(glStencilOp) X(glTexImage2D) X(glTexParameteri) X(glTexParameteriv) X(glUniform1f)               \
    X(glUniform1fv) X(glUniform1i) X(glUniform2f) X(glUniform2fv) X(glUniform3f) X(glUniform3fv)       \
    X(glUniform4f) X(glUniform4fv) X(glUniformMatrix4fv) X(glUseProgram) X(glVertexAttrib2f)           \
    X(glVertexAttrib3f) X(glVertexAttrib4f) X(glVertexAttribDivisor) X(glVertexAttribPointer)          \
    X(glViewport)

// Kept apart from the GL names because OSMesa has no EGL: the GL list is what gets written into
// the dispatch for its contexts, and a name its resolver cannot supply counts as missing. A new
// EGL function needs the same two edits as a GL one.
#define ASHGROVE_EGL_ENTRY_POINTS(X)                                                                  \
    X(eglBindAPI) X(eglChooseConfig) X(eglCreateContext) X(eglDestroyContext) X(eglGetCurrentContext)  \
    X(eglGetPlatformDisplayEXT) X(eglInitialize) X(eglMakeCurrent)

// The members made from the two lists hold the address of a dispatch pointer inside libepoxy, not
// of the GL function. libepoxy starts each pointer at a stub that looks the function up on its
// first call and then overwrites the pointer, so a copy of its value taken at load time would keep
// going through the stub and would miss an OSMesa entry point written in later. Members start
// null, so nothing may be called through the table before it is bound.
struct EpoxyApi {
    // The trailing number is the library's ABI version, which runtime packages install. The plain
    // libepoxy.so link usually comes only with the development package, so asking for that name
    // would fail on many machines that have the library.
    static constexpr const char* kSoname = "libepoxy.so.0";
    static bool bind(SharedLibrary& lib, EpoxyApi& api, std::string& whyNot);
    // Where each of libepoxy's dispatch pointers is, and its one plain function the contexts use.
#define ASHGROVE_EPOXY_MEMBER_(fn) decltype(&::epoxy_##fn) fn##_ = nullptr;
    // For glClear this gives decltype(&::epoxy_glClear) glClear_ = nullptr, a pointer to
    // libepoxy's function pointer. Both uses of fn paste it, so the name is taken as written. The
    // struct has to stay above the defines at the end: once epoxy_glClear is itself a macro, the
    // pasted name would be expanded again and the declaration would no longer parse.
    ASHGROVE_GL_ENTRY_POINTS(ASHGROVE_EPOXY_MEMBER_)
    ASHGROVE_EGL_ENTRY_POINTS(ASHGROVE_EPOXY_MEMBER_)
#undef ASHGROVE_EPOXY_MEMBER_
    decltype(&::epoxy_has_egl_extension) has_egl_extension_ = nullptr;
};

// Loads libepoxy on the first call (safe from any thread); false, with `whyNot` naming the library
// and saying why, when it cannot be loaded or lacks an entry point.
bool loadEpoxy(std::string& whyNot);
// The table, once loadEpoxy has succeeded (a context or back end is made only after it).
inline const EpoxyApi& epoxy() { return functionTable<EpoxyApi>().api(); }

// Fills the dispatch from `resolve`; false when any entry point is missing.
bool bindEntryPoints(const std::function<void*(const char*)>& resolve);

}  // namespace host::gl

// clang-format off
#define epoxy_glActiveTexture (*::host::gl::epoxy().glActiveTexture_)
// A call glAttachShader(p, s) becomes epoxy_glAttachShader(p, s) and then
// (*::host::gl::epoxy().glAttachShader_)(p, s). The outer parentheses make the dereference come
// before the call; without them the call would apply to a pointer to a pointer and not compile.
// The leading :: lets the macro work from any namespace.
#define epoxy_glAttachShader (*::host::gl::epoxy().glAttachShader_)
#define epoxy_glBindBuffer (*::host::gl::epoxy().glBindBuffer_)
#define epoxy_glBindFramebuffer (*::host::gl::epoxy().glBindFramebuffer_)
#define epoxy_glBindRenderbuffer (*::host::gl::epoxy().glBindRenderbuffer_)
#define epoxy_glBindSampler (*::host::gl::epoxy().glBindSampler_)
#define epoxy_glBindTexture (*::host::gl::epoxy().glBindTexture_)
#define epoxy_glBindVertexArray (*::host::gl::epoxy().glBindVertexArray_)
#define epoxy_glBlendFuncSeparate (*::host::gl::epoxy().glBlendFuncSeparate_)
#define epoxy_glBlitFramebuffer (*::host::gl::epoxy().glBlitFramebuffer_)
#define epoxy_glBufferData (*::host::gl::epoxy().glBufferData_)
#define epoxy_glCheckFramebufferStatus (*::host::gl::epoxy().glCheckFramebufferStatus_)
// The result is the dispatch pointer itself, so it can be assigned as well as called: after
// epoxy_glClear = f, glClear calls go to f, because the pointer is read afresh at each call.
#define epoxy_glClear (*::host::gl::epoxy().glClear_)
#define epoxy_glClearColor (*::host::gl::epoxy().glClearColor_)
#define epoxy_glClearDepth (*::host::gl::epoxy().glClearDepth_)
#define epoxy_glClearStencil (*::host::gl::epoxy().glClearStencil_)
#define epoxy_glColorMask (*::host::gl::epoxy().glColorMask_)
#define epoxy_glCompileShader (*::host::gl::epoxy().glCompileShader_)
#define epoxy_glCopyTexSubImage2D (*::host::gl::epoxy().glCopyTexSubImage2D_)
#define epoxy_glCreateProgram (*::host::gl::epoxy().glCreateProgram_)
#define epoxy_glCreateShader (*::host::gl::epoxy().glCreateShader_)
#define epoxy_glCullFace (*::host::gl::epoxy().glCullFace_)
#define epoxy_glDeleteBuffers (*::host::gl::epoxy().glDeleteBuffers_)
#define epoxy_glDeleteFramebuffers (*::host::gl::epoxy().glDeleteFramebuffers_)
#define epoxy_glDeleteProgram (*::host::gl::epoxy().glDeleteProgram_)
#define epoxy_glDeleteRenderbuffers (*::host::gl::epoxy().glDeleteRenderbuffers_)
#define epoxy_glDeleteSamplers (*::host::gl::epoxy().glDeleteSamplers_)
#define epoxy_glDeleteShader (*::host::gl::epoxy().glDeleteShader_)
#define epoxy_glDeleteTextures (*::host::gl::epoxy().glDeleteTextures_)
#define epoxy_glDeleteVertexArrays (*::host::gl::epoxy().glDeleteVertexArrays_)
#define epoxy_glDepthFunc (*::host::gl::epoxy().glDepthFunc_)
#define epoxy_glDepthMask (*::host::gl::epoxy().glDepthMask_)
#define epoxy_glDisable (*::host::gl::epoxy().glDisable_)
#define epoxy_glDisableVertexAttribArray (*::host::gl::epoxy().glDisableVertexAttribArray_)
#define epoxy_glDrawArrays (*::host::gl::epoxy().glDrawArrays_)
#define epoxy_glDrawBuffer (*::host::gl::epoxy().glDrawBuffer_)
#define epoxy_glDrawElements (*::host::gl::epoxy().glDrawElements_)
#define epoxy_glDrawElementsInstanced (*::host::gl::epoxy().glDrawElementsInstanced_)
#define epoxy_glEnable (*::host::gl::epoxy().glEnable_)
#define epoxy_glEnableVertexAttribArray (*::host::gl::epoxy().glEnableVertexAttribArray_)
#define epoxy_glFinish (*::host::gl::epoxy().glFinish_)
#define epoxy_glFlush (*::host::gl::epoxy().glFlush_)
#define epoxy_glFramebufferRenderbuffer (*::host::gl::epoxy().glFramebufferRenderbuffer_)
#define epoxy_glFramebufferTexture2D (*::host::gl::epoxy().glFramebufferTexture2D_)
#define epoxy_glFrontFace (*::host::gl::epoxy().glFrontFace_)
#define epoxy_glGenBuffers (*::host::gl::epoxy().glGenBuffers_)
#define epoxy_glGenFramebuffers (*::host::gl::epoxy().glGenFramebuffers_)
#define epoxy_glGenRenderbuffers (*::host::gl::epoxy().glGenRenderbuffers_)
#define epoxy_glGenSamplers (*::host::gl::epoxy().glGenSamplers_)
#define epoxy_glGenTextures (*::host::gl::epoxy().glGenTextures_)
#define epoxy_glGenVertexArrays (*::host::gl::epoxy().glGenVertexArrays_)
#define epoxy_glGenerateMipmap (*::host::gl::epoxy().glGenerateMipmap_)
#define epoxy_glGetActiveUniform (*::host::gl::epoxy().glGetActiveUniform_)
#define epoxy_glGetError (*::host::gl::epoxy().glGetError_)
#define epoxy_glGetIntegerv (*::host::gl::epoxy().glGetIntegerv_)
#define epoxy_glGetProgramInfoLog (*::host::gl::epoxy().glGetProgramInfoLog_)
#define epoxy_glGetProgramiv (*::host::gl::epoxy().glGetProgramiv_)
#define epoxy_glGetShaderInfoLog (*::host::gl::epoxy().glGetShaderInfoLog_)
#define epoxy_glGetShaderiv (*::host::gl::epoxy().glGetShaderiv_)
#define epoxy_glGetString (*::host::gl::epoxy().glGetString_)
#define epoxy_glGetUniformLocation (*::host::gl::epoxy().glGetUniformLocation_)
#define epoxy_glGetUniformfv (*::host::gl::epoxy().glGetUniformfv_)
#define epoxy_glGetUniformiv (*::host::gl::epoxy().glGetUniformiv_)
#define epoxy_glLinkProgram (*::host::gl::epoxy().glLinkProgram_)
#define epoxy_glPixelStorei (*::host::gl::epoxy().glPixelStorei_)
#define epoxy_glPolygonOffset (*::host::gl::epoxy().glPolygonOffset_)
#define epoxy_glReadBuffer (*::host::gl::epoxy().glReadBuffer_)
#define epoxy_glReadPixels (*::host::gl::epoxy().glReadPixels_)
#define epoxy_glRenderbufferStorage (*::host::gl::epoxy().glRenderbufferStorage_)
#define epoxy_glRenderbufferStorageMultisample (*::host::gl::epoxy().glRenderbufferStorageMultisample_)
#define epoxy_glSamplerParameteri (*::host::gl::epoxy().glSamplerParameteri_)
#define epoxy_glScissor (*::host::gl::epoxy().glScissor_)
#define epoxy_glShaderSource (*::host::gl::epoxy().glShaderSource_)
#define epoxy_glStencilFunc (*::host::gl::epoxy().glStencilFunc_)
#define epoxy_glStencilMask (*::host::gl::epoxy().glStencilMask_)
#define epoxy_glStencilOp (*::host::gl::epoxy().glStencilOp_)
#define epoxy_glTexImage2D (*::host::gl::epoxy().glTexImage2D_)
#define epoxy_glTexParameteri (*::host::gl::epoxy().glTexParameteri_)
#define epoxy_glTexParameteriv (*::host::gl::epoxy().glTexParameteriv_)
#define epoxy_glUniform1f (*::host::gl::epoxy().glUniform1f_)
#define epoxy_glUniform1fv (*::host::gl::epoxy().glUniform1fv_)
#define epoxy_glUniform1i (*::host::gl::epoxy().glUniform1i_)
#define epoxy_glUniform2f (*::host::gl::epoxy().glUniform2f_)
#define epoxy_glUniform2fv (*::host::gl::epoxy().glUniform2fv_)
#define epoxy_glUniform3f (*::host::gl::epoxy().glUniform3f_)
#define epoxy_glUniform3fv (*::host::gl::epoxy().glUniform3fv_)
#define epoxy_glUniform4f (*::host::gl::epoxy().glUniform4f_)
#define epoxy_glUniform4fv (*::host::gl::epoxy().glUniform4fv_)
#define epoxy_glUniformMatrix4fv (*::host::gl::epoxy().glUniformMatrix4fv_)
#define epoxy_glUseProgram (*::host::gl::epoxy().glUseProgram_)
#define epoxy_glVertexAttrib2f (*::host::gl::epoxy().glVertexAttrib2f_)
#define epoxy_glVertexAttrib3f (*::host::gl::epoxy().glVertexAttrib3f_)
// Sets what a shader input reads while its array is disabled. The scene programs multiply by
// aColor at location 3, so a mesh without colours needs 1, 1, 1, 1 there; GL's initial 0, 0, 0, 1
// would turn its base colour black.
#define epoxy_glVertexAttrib4f (*::host::gl::epoxy().glVertexAttrib4f_)
// A mat4 input takes one location per column, so aModel at location 5 of the scene programs covers
// 5 to 8, and stepping it once per instance needs a divisor of 1 on all four.
#define epoxy_glVertexAttribDivisor (*::host::gl::epoxy().glVertexAttribDivisor_)
#define epoxy_glVertexAttribPointer (*::host::gl::epoxy().glVertexAttribPointer_)
#define epoxy_glViewport (*::host::gl::epoxy().glViewport_)
#define epoxy_eglBindAPI (*::host::gl::epoxy().eglBindAPI_)
#define epoxy_eglChooseConfig (*::host::gl::epoxy().eglChooseConfig_)
#define epoxy_eglCreateContext (*::host::gl::epoxy().eglCreateContext_)
#define epoxy_eglDestroyContext (*::host::gl::epoxy().eglDestroyContext_)
#define epoxy_eglGetCurrentContext (*::host::gl::epoxy().eglGetCurrentContext_)
// This comes from an EGL extension, not core EGL, so its support has to be known before the call:
// libepoxy ends the process when a called function has no provider.
#define epoxy_eglGetPlatformDisplayEXT (*::host::gl::epoxy().eglGetPlatformDisplayEXT_)
#define epoxy_eglInitialize (*::host::gl::epoxy().eglInitialize_)
#define epoxy_eglMakeCurrent (*::host::gl::epoxy().eglMakeCurrent_)
// Names a plain function of libepoxy, not a dispatch pointer, so the dereference gives the
// function itself: it is called like the others but cannot be assigned.
#define epoxy_has_egl_extension (*::host::gl::epoxy().has_egl_extension_)
// clang-format on
