/*
 * Keeps one list of GL entry points and turns it into a struct of typed function pointers, so a
 * new function becomes a member by adding one row. The pointers start out null, and load fills
 * them through a GlLoader that maps a GL name to an address. Code that draws holds a GlApi and
 * calls through its members, so load has to succeed before the first GL call; loaded() reports the
 * state.
 */
#pragma once
// The OpenGL ES 3.0 functions the renderer uses, loaded at run time through a
// loader (SDL_GL_GetProcAddress in the game). Nothing links libGL, so one
// binary runs on any driver SDL finds; the table lives in the renderer, not in
// globals.
#ifdef __gles2_gl3_h_
#if GL_GLES_PROTOTYPES
#error "include engine/render/gl_api.hpp before any other GLES3 header"
#endif
#endif
#ifndef GL_GLES_PROTOTYPES
// Has to come before gl3.h is included. At 0 the header still gives the types, constants and PFN
// pointer types but declares no functions, so a direct call such as glClear(...) fails to compile
// instead of asking the linker for a GL library. A value set earlier, for example on the
// compiler's command line, is kept.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <functional>
#include <string>

namespace talmesa {

// An X-macro: the caller passes a macro as X, and it is applied to the rows in order with the
// pointer type, the member name and the GL name as a string. The member name is the GL name
// without its gl prefix, and the type has to be the one gl3.h declares for that same function, or
// calls through the pointer would pass the wrong arguments. Every row but the last ends in a
// backslash. Don't put a // comment on a row: lines are joined before comments are removed, so it
// would swallow all the rows after it.
#define TALMESA_GL_FUNCTIONS(X)                                       \
    X(PFNGLGETSTRINGPROC, GetString, "glGetString")                   \
    X(PFNGLGETERRORPROC, GetError, "glGetError")                      \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")             \
    X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                      \
    X(PFNGLSCISSORPROC, Scissor, "glScissor")                         \
    X(PFNGLENABLEPROC, Enable, "glEnable")                            \
    X(PFNGLDISABLEPROC, Disable, "glDisable")                         \
    X(PFNGLCLEARPROC, Clear, "glClear")                               \
    X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                \
    X(PFNGLCLEARDEPTHFPROC, ClearDepthf, "glClearDepthf")             \
    X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, "glDepthFunc")                   \
    X(PFNGLCOLORMASKPROC, ColorMask, "glColorMask")                   \
    X(PFNGLBLENDFUNCPROC, BlendFunc, "glBlendFunc")                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, "glBlendFuncSeparate") \
    X(PFNGLCULLFACEPROC, CullFace, "glCullFace")                      \
    X(PFNGLFRONTFACEPROC, FrontFace, "glFrontFace")                   \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, "glPolygonOffset")       \
    X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")          \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")          \
    X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")             \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog") \
    X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")          \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")       \
    X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")          \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")             \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")          \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog") \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")       \
    X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation") \
    X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                   \
    X(PFNGLUNIFORM1FPROC, Uniform1f, "glUniform1f")                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f, "glUniform2f")                   \
    X(PFNGLUNIFORM3FPROC, Uniform3f, "glUniform3f")                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f, "glUniform4f")                   \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, "glUniform4fv")                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, "glUniformMatrix4fv") \
    X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")       \
    X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                \
    X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays") \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays") \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray") \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray") \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, "glDisableVertexAttribArray") \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer") \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, "glVertexAttribDivisor") \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, "glDrawArrays")                \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, "glDrawElements")          \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced, "glDrawArraysInstanced") \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, "glDrawElementsInstanced") \
    X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")             \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")    \
    X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")             \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, "glTexSubImage2D")       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")       \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers") \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers") \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer") \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D") \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus") \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, "glGenRenderbuffers") \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, "glDeleteRenderbuffers") \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, "glBindRenderbuffer") \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, "glRenderbufferStorage") \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, "glFramebufferRenderbuffer") \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample, "glRenderbufferStorageMultisample") \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer") \
    X(PFNGLINVALIDATEFRAMEBUFFERPROC, InvalidateFramebuffer, "glInvalidateFramebuffer") \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers, "glDrawBuffers")             \
    X(PFNGLREADBUFFERPROC, ReadBuffer, "glReadBuffer")                \
    X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                \
    X(PFNGLFINISHPROC, Finish, "glFinish")

// Returns the address of a GL function by name, or null.
using GlLoader = std::function<void*(const char* name)>;

// The function table, with one public pointer per row of the list. It holds plain addresses and a
// flag, owns no GL objects and has nothing to release, so a copy is as good as the first. Calling
// through a pointer still needs a GL context current on the calling thread.
struct GlApi {
// Turns a row into a member that starts null: the glClear row becomes PFNGLCLEARPROC Clear =
// nullptr; in the struct. The name string is not needed for a declaration but must be accepted,
// because the rows pass three arguments. The semicolon belongs to the macro, as the rows have no
// separator between them. It is undefined right after use so that it does not leak into the files
// that include this header.
#define TALMESA_GL_MEMBER(type, member, name) type member = nullptr;
    // The members come out in list order, so moving a row changes the struct's layout and
    // everything that includes this header has to be rebuilt. No call through a member checks for
    // null.
    TALMESA_GL_FUNCTIONS(TALMESA_GL_MEMBER)
#undef TALMESA_GL_MEMBER

    // Loads every function; on failure `missing` names the first one the
    // loader did not give and the table is left unusable.
    bool load(const GlLoader& loader, std::string& missing);
    // Reads the flag instead of testing the pointers, so the cost does not grow with the list.
    // False for a newly made table.
    bool loaded() const { return loaded_; }

private:
    // Starts false to match the null pointers. Outside code can assign the public pointers one by
    // one, but that does not change this flag.
    bool loaded_ = false;
};

}  // namespace talmesa
