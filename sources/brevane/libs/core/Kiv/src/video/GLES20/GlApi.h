/*
 * Lists the OpenGL ES entry points in three macro lists (ES 2 core, ES 3 core and extensions) and
 * turns them into one struct of function pointers, the shared table gl. Each list takes a macro X
 * and applies it to every row, so further code can walk the same entry points by passing its own
 * X. LoadGlApi takes the lookup function, the context version and the extension list, and has to
 * run before the first call through the table. With GL_GLES_PROTOTYPES at 0 the GL header declares
 * types and constants but no functions, so a direct call such as glClear does not compile. The
 * glcalls functions measure the calls that pass through the table.
 */
#pragma once
// The one table through which the engine reaches OpenGL ES.
//
// The engine never links the GL library: the host fills this table when it makes a context (with
// its platform's procedure lookup), and every GL call of the engine is written `gl.Name(...)`.
// Core ES 2 entry points are always loaded, the ES 3 ones only on an ES 3 context, and an
// extension's entry points only when the context lists that extension (some loaders answer a
// pointer for any name). Tests can switch on call counting, which routes every slot through a
// counting thunk.
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <cstdint>

// X(type, Name): the ES 2.0 core.
#define KIV_GL_CORE2(X)                                                                \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                             \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                               \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                   \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                   \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                         \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                       \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                 \
  X(PFNGLBLENDCOLORPROC, BlendColor)                                                   \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                             \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                             \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                                     \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                     \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                   \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                             \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                           \
  X(PFNGLCLEARPROC, Clear)                                                             \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                   \
  X(PFNGLCLEARDEPTHFPROC, ClearDepthf)                                                 \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                                               \
  X(PFNGLCOLORMASKPROC, ColorMask)                                                     \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                             \
  X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                               \
  X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)                         \
  X(PFNGLCOPYTEXIMAGE2DPROC, CopyTexImage2D)                                           \
  X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)                                     \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                             \
  X(PFNGLCREATESHADERPROC, CreateShader)                                               \
  X(PFNGLCULLFACEPROC, CullFace)                                                       \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                             \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                   \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                             \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                 \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                               \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                           \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                     \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                     \
  X(PFNGLDEPTHRANGEFPROC, DepthRangef)                                                 \
  X(PFNGLDETACHSHADERPROC, DetachShader)                                               \
  X(PFNGLDISABLEPROC, Disable)                                                         \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                       \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                   \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                               \
  X(PFNGLENABLEPROC, Enable)                                                           \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                         \
  X(PFNGLFINISHPROC, Finish)                                                           \
  X(PFNGLFLUSHPROC, Flush)                                                             \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                         \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                               \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                     \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                   \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                           \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                         \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                       \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                 \
  X(PFNGLGETACTIVEATTRIBPROC, GetActiveAttrib)                                         \
  X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                                       \
  X(PFNGLGETATTRIBLOCATIONPROC, GetAttribLocation)                                     \
  X(PFNGLGETBOOLEANVPROC, GetBooleanv)                                                 \
  X(PFNGLGETBUFFERPARAMETERIVPROC, GetBufferParameteriv)                               \
  X(PFNGLGETERRORPROC, GetError)                                                       \
  X(PFNGLGETFLOATVPROC, GetFloatv)                                                     \
  X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                 \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                               \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                     \
  X(PFNGLGETRENDERBUFFERPARAMETERIVPROC, GetRenderbufferParameteriv)                   \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                 \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                       \
  X(PFNGLGETSHADERPRECISIONFORMATPROC, GetShaderPrecisionFormat)                       \
  X(PFNGLGETSHADERSOURCEPROC, GetShaderSource)                                         \
  X(PFNGLGETSTRINGPROC, GetString)                                                     \
  X(PFNGLGETTEXPARAMETERIVPROC, GetTexParameteriv)                                     \
  X(PFNGLGETUNIFORMFVPROC, GetUniformfv)                                               \
  X(PFNGLGETUNIFORMIVPROC, GetUniformiv)                                               \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                   \
  X(PFNGLGETVERTEXATTRIBIVPROC, GetVertexAttribiv)                                     \
  X(PFNGLHINTPROC, Hint)                                                               \
  X(PFNGLISENABLEDPROC, IsEnabled)                                                     \
  X(PFNGLISFRAMEBUFFERPROC, IsFramebuffer)                                             \
  X(PFNGLISRENDERBUFFERPROC, IsRenderbuffer)                                           \
  X(PFNGLISTEXTUREPROC, IsTexture)                                                     \
  X(PFNGLISBUFFERPROC, IsBuffer)                                                       \
  X(PFNGLISPROGRAMPROC, IsProgram)                                                     \
  X(PFNGLLINEWIDTHPROC, LineWidth)                                                     \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                 \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                 \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                             \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                   \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                 \
  X(PFNGLSAMPLECOVERAGEPROC, SampleCoverage)                                           \
  X(PFNGLSCISSORPROC, Scissor)                                                         \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                               \
  X(PFNGLSTENCILFUNCPROC, StencilFunc)                                                 \
  X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)                                 \
  X(PFNGLSTENCILMASKPROC, StencilMask)                                                 \
  X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate)                                 \
  X(PFNGLSTENCILOPPROC, StencilOp)                                                     \
  X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)                                     \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                   \
  X(PFNGLTEXPARAMETERFPROC, TexParameterf)                                             \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                             \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                             \
  X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                                   \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                     \
  X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                   \
  X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                                   \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                   \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                   \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                       \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                       \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                   \
  X(PFNGLVALIDATEPROGRAMPROC, ValidateProgram)                                         \
  X(PFNGLVERTEXATTRIB4FVPROC, VertexAttrib4fv)                                         \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                 \
  X(PFNGLVIEWPORTPROC, Viewport)

// X(type, Name): ES 3.0 entry points the engine uses, loaded on an ES 3 context only.
#define KIV_GL_CORE3(X)                                                      \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                               \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
  X(PFNGLINVALIDATEFRAMEBUFFERPROC, InvalidateFramebuffer)                   \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                       \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                         \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                               \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                         \
  X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                                 \
  X(PFNGLFLUSHMAPPEDBUFFERRANGEPROC, FlushMappedBufferRange)                 \
  X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                       \
  X(PFNGLTEXSTORAGE2DPROC, TexStorage2D)                                     \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                       \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                   \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                       \
  X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)

// X(type, Name, "extension"): extension entry points, loaded when the extension is listed.
#define KIV_GL_EXT(X)                                                                         \
  X(PFNGLBINDVERTEXARRAYOESPROC, BindVertexArrayOES, "GL_OES_vertex_array_object")            \
  X(PFNGLGENVERTEXARRAYSOESPROC, GenVertexArraysOES, "GL_OES_vertex_array_object")            \
  X(PFNGLDELETEVERTEXARRAYSOESPROC, DeleteVertexArraysOES, "GL_OES_vertex_array_object")      \
  X(PFNGLMAPBUFFEROESPROC, MapBufferOES, "GL_OES_mapbuffer")                                  \
  X(PFNGLUNMAPBUFFEROESPROC, UnmapBufferOES, "GL_OES_mapbuffer")                              \
  X(PFNGLMAPBUFFERRANGEEXTPROC, MapBufferRangeEXT, "GL_EXT_map_buffer_range")                 \
  X(PFNGLFLUSHMAPPEDBUFFERRANGEEXTPROC, FlushMappedBufferRangeEXT, "GL_EXT_map_buffer_range") \
  X(PFNGLDISCARDFRAMEBUFFEREXTPROC, DiscardFramebufferEXT, "GL_EXT_discard_framebuffer")      \
  X(PFNGLPUSHGROUPMARKEREXTPROC, PushGroupMarkerEXT, "GL_EXT_debug_marker")                   \
  X(PFNGLPOPGROUPMARKEREXTPROC, PopGroupMarkerEXT, "GL_EXT_debug_marker")                     \
  X(PFNGLTEXSTORAGE2DEXTPROC, TexStorage2DEXT, "GL_EXT_texture_storage")                      \
  X(PFNGLDRAWBUFFERSEXTPROC, DrawBuffersEXT, "GL_EXT_draw_buffers")                           \
  X(PFNGLDRAWARRAYSINSTANCEDEXTPROC, DrawArraysInstancedEXT, "GL_EXT_draw_instanced")         \
  X(PFNGLDRAWELEMENTSINSTANCEDEXTPROC, DrawElementsInstancedEXT, "GL_EXT_draw_instanced")     \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC, RenderbufferStorageMultisampleAPPLE,        \
    "GL_APPLE_framebuffer_multisample")                                                       \
  X(PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, ResolveMultisampleFramebufferAPPLE, "GL_APPLE_framebuffer_multisample")

namespace kiv::video {

// One plain function pointer per listed entry point, named without the gl prefix: glBindTexture is
// the member BindTexture. Calling a null member is undefined behaviour, so test an ES 3 or
// extension member before use, or know that the context provides it. A core function and its
// extension form are separate members, for example MapBufferRange and MapBufferRangeEXT. The
// struct does not forward one to the other, so the caller picks the one that is loaded. On a
// freshly made table for an ES 2 context without GL_OES_vertex_array_object, both BindVertexArray
// and BindVertexArrayOES are null.
struct GlApi {
// Turns one list row into one member, so X(PFNGLCLEARPROC, Clear) becomes "PFNGLCLEARPROC Clear =
// nullptr;". The core lists pass two arguments and the extension list passes three, and the
// trailing "..." takes the extension name and drops it, which lets one macro serve all three
// lists. The initialiser matters: without it a GlApi with automatic storage would hold garbage
// pointers, and a null test could not tell a loaded entry point from one that was never filled.
// The macro is undefined again after the last list, so it does not leak into the files that
// include this header.
#define KIV_GL_FIELD_(type, name, ...) type name = nullptr;
  // The three expansions share one scope, so a name may appear in just one list, and a duplicate
  // row is a compile error. That is why extension rows keep their suffix: DrawBuffers and
  // DrawBuffersEXT can then stand side by side. To add an entry point, add a row to the list that
  // matches how it is obtained, and the member appears here by itself. A row added at the end of a
  // list needs a backslash on the row that was last before it, or the macro ends early and the new
  // row is left outside it as stray code.
  KIV_GL_CORE2(KIV_GL_FIELD_)
  KIV_GL_CORE3(KIV_GL_FIELD_)
  KIV_GL_EXT(KIV_GL_FIELD_)
#undef KIV_GL_FIELD_
};

// The process-wide table (contexts of one process share their entry points).
extern GlApi gl;

using GlProcLoader = void* (*)(const char* name);

// Fills the table for a context of `major_version` listing `extensions` (may be null). Called by
// the host whenever it makes a context; refilling while counting keeps counting.
void LoadGlApi(GlProcLoader loader, int majorVersion, const char* extensions);

// Whether `list` (blank-separated) holds the entry `name` as a whole word, ignoring ASCII case.
bool ExtensionListed(const char* list, const char* name);
// Whether `list` contains `text` anywhere, ignoring ASCII case (an empty text is contained).
bool ExtensionTextListed(const char* list, const char* text);

// Call counting for tests: every loaded slot is routed through a thunk that counts per entry point.
namespace glcalls {
// Acts on the one shared table, not on a single context, so calls made for every context of the
// process are counted together. Calls are seen because they go through the slots of gl: a function
// pointer copied out of the table before counting was switched on still leads straight to the
// driver, and calls through it are missed. Keep writing gl.Name(...) at the call site instead of
// storing the pointer. Null slots are not routed, so a test for a missing entry point gives the
// same answer with counting on.
void SetCounting(bool on);
// Marks the start of a measurement. To measure one piece of work, switch counting on, reset, run
// the work, then read Count or Total. Reset right before the work even when counting has only just
// been switched on, since setup calls made in between would otherwise be part of the figures. The
// counts cover the whole process, so GL work done on another thread during the measurement is
// included as well.
void Reset();
// Calls of the entry point named like "glBindTexture" since the last reset.
std::uint64_t Count(const char* glName);
// Takes no name, so it suits checks on the overall amount of GL work, while Count suits checks on
// one entry point. Drawing the same job twice and comparing the figures shows, for example,
// whether the second draw skipped the uniform uploads that had not changed. Queries such as
// GetError and GetIntegerv are rows of the core list like any other, so they count too, and extra
// error checks raise the figure.
std::uint64_t Total();
}  // namespace glcalls

}  // namespace kiv::video
