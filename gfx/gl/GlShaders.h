#pragma once
// The shader programs of the renderer (GLSL 3.30 core):
//  - Faces: corners carry their own normal, colour, opacity, surface and texture coordinates, and
//    the lighting is worked out at the corners (one normal for a flat face, so one colour), which
//    keeps the per-pixel work to a blend: most of a frame's pixels come from these.
//  - TexturedFaces: the same, times a texture.
//  - Sprites: a texture drawn unlit, its transparent texels left out.
//  - IndexedFaces: faces sharing their vertices through an index list (grids and large meshes),
//    read with the vertices from texture buffers; each triangle finds its polygon's surface in a
//    texture buffer and flat faces take their normal from the slope of the surface on the image. IndexedFlatFaces: the same for meshes
//    without smooth faces, which need no vertex normals (fewer values to carry per triangle).
//  - Backdrop: a raster copied onto the image.
// Faces of opacity 0 are never handed to a program, and opaque and see-through faces are drawn in
// separate calls, so no program discards pixels and the depth test can run before the shading.
//
// Each drawing program comes in three shadings, chosen by the caller for each draw: lit with
// highlights, lit without them (for meshes none of whose faces has a specular surface: the software
// renderer runs every branch of a shader for every pixel, so a highlight skipped at run time still
// costs its whole work), and identities (one flat colour for picking). The colours are the same to
// the bit whichever lit form draws a face that has no highlight.
//
// The lit programs are built for a number of lights: a loop of a fixed count is unrolled, where a
// count read at run time makes the software renderer run a masked loop for every pixel.
#include <QOpenGLExtraFunctions>
#include <QString>

namespace gfx {

enum class GlProgram { Faces, TexturedFaces, Sprites, IndexedFaces, IndexedFlatFaces, Backdrop };
enum class GlShading { Lit, WithoutHighlights, Ids };
constexpr int kMaxGlLights = 8;  // the lights a program can take

// Compiles and links one program; 0 and the compiler's message in `error` on failure.
// `packedVertices`: the indexed programs read a vertex's three floats in one fetch from a texture
// buffer of RGB32F texels (GL 4.0 or ARB_texture_buffer_object_rgb32), else in three from R32F.
// Sprites and the backdrop are drawn lit (as they are) whatever the shading asked. `lights`: the
// directional lights the lit programs add up (clamped to 0 ... kMaxGlLights).
unsigned compileGlProgram(QOpenGLExtraFunctions& gl, GlProgram which, QString& error, bool packedVertices = false,
                          GlShading shading = GlShading::Lit, int lights = 0);

}  // namespace gfx
