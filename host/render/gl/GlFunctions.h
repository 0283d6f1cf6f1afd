// Every GL entry point the back end calls, for contexts libepoxy can't find on its own (OSMesa):
// their addresses are written into libepoxy's dispatch pointers, so the code calls GL one way.
// A function used anywhere in the back end must be listed here; the OSMesa test run checks it.
#pragma once

#include <functional>

namespace host::gl {

#define ASHGROVE_GL_ENTRY_POINTS(X)                                                                   \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer)   \
    X(glBindSampler) X(glBindTexture) X(glBindVertexArray) X(glBlendFuncSeparate) X(glBufferData)     \
    X(glCheckFramebufferStatus) X(glClear) X(glClearColor) X(glClearDepth) X(glClearStencil)          \
    X(glColorMask) X(glCompileShader) X(glCopyTexSubImage2D) X(glCreateProgram) X(glCreateShader)     \
    X(glCullFace) X(glDeleteBuffers) X(glDeleteFramebuffers) X(glDeleteProgram)                       \
    X(glDeleteRenderbuffers) X(glDeleteSamplers) X(glDeleteShader) X(glDeleteTextures)                \
    X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) X(glDisable) X(glDisableVertexAttribArray)  \
    X(glDrawArrays) X(glDrawElements) X(glDrawElementsInstanced) X(glEnable)                          \
    X(glEnableVertexAttribArray) X(glFinish) X(glFlush) X(glFramebufferRenderbuffer)                  \
    X(glFramebufferTexture2D) X(glFrontFace) X(glGenBuffers) X(glGenerateMipmap)                      \
    X(glGenFramebuffers) X(glGenRenderbuffers) X(glGenSamplers) X(glGenTextures)                      \
    X(glGenVertexArrays) X(glGetActiveUniform) X(glGetError) X(glGetIntegerv) X(glGetProgramInfoLog)  \
    X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetString) X(glGetUniformfv)         \
    X(glGetUniformiv) X(glGetUniformLocation) X(glLinkProgram) X(glPixelStorei) X(glReadBuffer)       \
    X(glReadPixels) X(glRenderbufferStorage) X(glSamplerParameteri) X(glScissor) X(glShaderSource)    \
    X(glStencilFunc) X(glStencilMask) X(glStencilOp) X(glTexImage2D) X(glTexParameteri)               \
    X(glTexParameteriv) X(glUniform1f) X(glUniform1fv) X(glUniform1i) X(glUniform2f) X(glUniform2fv)  \
    X(glUniform3f) X(glUniform3fv) X(glUniform4f) X(glUniform4fv) X(glUniformMatrix4fv)               \
    X(glUseProgram) X(glVertexAttrib2f) X(glVertexAttrib3f) X(glVertexAttrib4f)                       \
    X(glVertexAttribDivisor) X(glVertexAttribPointer) X(glViewport)

// Fills the dispatch from `resolve`; false when any entry point is missing.
bool bindEntryPoints(const std::function<void*(const char*)>& resolve);

}  // namespace host::gl
