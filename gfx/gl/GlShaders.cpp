#include "gfx/gl/GlShaders.h"

#include <algorithm>
#include <string>

namespace gfx {

namespace {

// Lighting shared by the programs: ambient and diffuse light of the scene's directional lights
// on a surface (ambient, diffuse, specular coefficients), and a highlight, on both sides of a face.
// The number of lights is built into the program (LIGHT_COUNT).
const char* kLighting = R"(
uniform vec3 uEye;
uniform float uAmbient;
uniform vec3 uLightDir[8];
uniform vec3 uLightColor[8];
void lightSurface(vec3 n, vec3 world, vec3 surface, out vec3 diffuse, out vec3 specular) {
    vec3 toEye = normalize(uEye - world);
    if (dot(n, toEye) < 0.0) n = -n;
    diffuse = vec3(uAmbient * surface.x);
    specular = vec3(0.0);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 l = -uLightDir[i];
        diffuse += surface.y * max(dot(n, l), 0.0) * uLightColor[i];
#ifndef NO_HIGHLIGHTS
        if (surface.z > 0.0) {
            vec3 h = normalize(l + toEye);
            specular += surface.z * pow(max(dot(n, h), 0.0), 20.0) * uLightColor[i];
        }
#endif
    }
}
)";

const char* kFacesVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aSurface;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
out vec2 vUv;
out vec3 vDiffuse;
out vec3 vSpecular;
out float vAlpha;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 diffuse, specular;
    lightSurface(normalize(mat3(uNormalMatrix) * aNormal), w.xyz, aSurface.xyz, diffuse, specular);
    vDiffuse = aColor.rgb * diffuse;
    vSpecular = specular;
    vAlpha = aColor.a;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

// Without highlights the specular term is zero and left out (adding zero changes no colour), so
// that the pixels have three values fewer to interpolate.
const char* kFacesFragment = R"(
in vec2 vUv;
in vec3 vDiffuse;
in vec3 vSpecular;
in float vAlpha;
uniform sampler2D uTexture;
uniform vec4 uIdColor;
out vec4 fragColor;
void main() {
#if defined(IDS)
    fragColor = uIdColor;
#elif defined(SPRITE)
    vec4 tex = texture(uTexture, vUv);
    if (tex.a < 0.5) discard;
    fragColor = vec4(tex.rgb, 1.0);
#elif defined(TEXTURED) && defined(NO_HIGHLIGHTS)
    fragColor = vec4(min(vDiffuse * texture(uTexture, vUv).rgb, vec3(1.0)), vAlpha);
#elif defined(TEXTURED)
    fragColor = vec4(min(vDiffuse * texture(uTexture, vUv).rgb + vSpecular, vec3(1.0)), vAlpha);
#elif defined(NO_HIGHLIGHTS)
    fragColor = vec4(min(vDiffuse, vec3(1.0)), vAlpha);
#else
    fragColor = vec4(min(vDiffuse + vSpecular, vec3(1.0)), vAlpha);
#endif
}
)";

// The corners are read from texture buffers rather than vertex arrays. The draw's index array names
// corners, each a vertex of the mesh and a polygon: a triangle takes the polygon of its last corner
// (the provoking one) and hands it to the fragments as a flat value, so that triangles sharing a
// vertex share its corner and the software renderer shades it once for them all, where reading the
// polygon by gl_PrimitiveID would make it copy every triangle's corners once more on the drawing
// thread. The position (and normal) of a vertex are three floats each.
const char* kIndexedVertex = R"(
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform samplerBuffer uPositions;
uniform isamplerBuffer uCorners;
out vec3 vWorld;
flat out int vPolygon;
#ifdef SMOOTH
uniform samplerBuffer uNormals;
out vec3 vNormal;
#endif
// One fetch a vertex where the buffer's texels hold its three floats: the software renderer spends
// much of a grid's vertex work on these fetches, and the values read are the same either way.
vec3 fetch3(samplerBuffer b, int v) {
#ifdef PACKED_VERTICES
    return texelFetch(b, v).rgb;
#else
    return vec3(texelFetch(b, 3 * v).r, texelFetch(b, 3 * v + 1).r, texelFetch(b, 3 * v + 2).r);
#endif
}
void main() {
    ivec2 corner = texelFetch(uCorners, gl_VertexID).rg;
    int v = corner.x;
    vPolygon = corner.y;
    vec4 w = uModel * vec4(fetch3(uPositions, v), 1.0);
    vWorld = w.xyz;
#ifdef SMOOTH
    vNormal = mat3(uNormalMatrix) * fetch3(uNormals, v);
#endif
    gl_Position = uViewProj * w;
}
)";

// A polygon's colour and opacity and its surface are its eight bytes in the material buffer, read in
// one fetch and scaled to 0 ... 1 as the texture unit scales bytes (by the float nearest 1/255).
const char* kIndexedFragment = R"(
in vec3 vWorld;
flat in int vPolygon;
#ifdef SMOOTH
in vec3 vNormal;
#endif
uniform usamplerBuffer uMaterial;
uniform vec4 uIdColor;
out vec4 fragColor;
void main() {
#ifdef IDS
    fragColor = uIdColor;
#else
    int p = vPolygon;
    uvec2 m = texelFetch(uMaterial, p).rg;
    const float k = 1.0 / 255.0;
    vec4 col = vec4(m.x & 255u, (m.x >> 8) & 255u, (m.x >> 16) & 255u, m.x >> 24) * k;
    vec4 surf = vec4(m.y & 255u, (m.y >> 8) & 255u, (m.y >> 16) & 255u, m.y >> 24) * k;
#ifdef SMOOTH
    vec3 n = surf.w > 0.5 ? normalize(vNormal) : normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#else
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#endif
    vec3 diffuse, specular;
    lightSurface(n, vWorld, surf.xyz, diffuse, specular);
    fragColor = vec4(min(col.rgb * diffuse + specular, vec3(1.0)), col.a);
#endif
}
)";

const char* kBackdropVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
void main() { vUv = aUv; gl_Position = vec4(aPos, 0.0, 1.0); }
)";

const char* kBackdropFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTexture, vUv).rgb, 1.0); }
)";

unsigned stage(QOpenGLExtraFunctions& gl, GLenum kind, const std::string& src, QString& error)
{
    unsigned s = gl.glCreateShader(kind);
    const char* text = src.c_str();
    gl.glShaderSource(s, 1, &text, nullptr);
    gl.glCompileShader(s);
    GLint ok = 0;
    gl.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl.glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = QString::fromUtf8(log);
        gl.glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned compileGlProgram(QOpenGLExtraFunctions& gl, GlProgram which, QString& error, bool packedVertices,
                          GlShading shading, int lights)
{
    std::string head = "#version 330 core\n", vs, fs;
    head += "#define LIGHT_COUNT " + std::to_string(std::clamp(lights, 0, kMaxGlLights)) + "\n";
    if (which == GlProgram::Sprites || which == GlProgram::Backdrop) shading = GlShading::Lit;
    if (packedVertices) head += "#define PACKED_VERTICES 1\n";
    if (shading == GlShading::WithoutHighlights) head += "#define NO_HIGHLIGHTS 1\n";
    if (shading == GlShading::Ids) head += "#define IDS 1\n";
    switch (which) {
    case GlProgram::Faces: vs = head + kLighting + kFacesVertex, fs = head + kFacesFragment; break;
    case GlProgram::TexturedFaces:
        vs = head + kLighting + kFacesVertex, fs = head + "#define TEXTURED 1\n" + kFacesFragment;
        break;
    case GlProgram::Sprites: vs = head + kLighting + kFacesVertex, fs = head + "#define SPRITE 1\n" + kFacesFragment; break;
    case GlProgram::IndexedFaces:
        head += "#define SMOOTH 1\n";
        vs = head + kIndexedVertex, fs = head + kLighting + kIndexedFragment;
        break;
    case GlProgram::IndexedFlatFaces: vs = head + kIndexedVertex, fs = head + kLighting + kIndexedFragment; break;
    case GlProgram::Backdrop: vs = head + kBackdropVertex, fs = head + kBackdropFragment; break;
    }
    unsigned v = stage(gl, GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = stage(gl, GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        gl.glDeleteShader(v);
        return 0;
    }
    unsigned p = gl.glCreateProgram();
    gl.glAttachShader(p, v);
    gl.glAttachShader(p, f);
    gl.glLinkProgram(p);
    gl.glDeleteShader(v);
    gl.glDeleteShader(f);
    GLint ok = 0;
    gl.glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl.glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = QString::fromUtf8(log);
        gl.glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace gfx
