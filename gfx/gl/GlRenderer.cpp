#include "gfx/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {

// One source for two programs: EXPANDED reads per-corner attributes (textured faces, sprites);
// without it the faces come from an index buffer and read their surface from texture buffers by
// primitive number, and carry only the interpolants that flat and smooth shading need.
const char* kVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
#ifdef EXPANDED
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aSurface;
out vec2 vUv;
out vec4 vColor;
out vec4 vSurface;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uNormalMatrix) * aNormal;
#ifdef EXPANDED
    vUv = aUv;
    vColor = aColor;
    vSurface = aSurface;
#endif
    gl_Position = uViewProj * w;
}
)";

// Pass 0 opaque faces, 1 see-through faces, 2 identities, 3 unlit (sprites).
const char* kFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
#ifdef EXPANDED
in vec2 vUv;
in vec4 vColor;
in vec4 vSurface;
uniform sampler2D uTexture;
uniform int uTextured;
#else
uniform isamplerBuffer uTriPoly;
uniform samplerBuffer uMaterial;
#endif
uniform int uPass;
uniform vec4 uIdColor;
uniform vec3 uEye;
uniform float uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[8];
uniform vec3 uLightColor[8];
out vec4 fragColor;
void main() {
#ifdef EXPANDED
    vec4 col = vColor;
    vec4 surf = vSurface;
    vec4 tex = uTextured == 1 ? texture(uTexture, vUv) : vec4(1.0);
#else
    int p = texelFetch(uTriPoly, gl_PrimitiveID).r;
    vec4 col = texelFetch(uMaterial, 2 * p);
    vec4 surf = texelFetch(uMaterial, 2 * p + 1);
    vec4 tex = vec4(1.0);
#endif
    if (col.a <= 0.0) discard;
    if (uPass == 2) { fragColor = uIdColor; return; }
    if (uPass == 3) { if (tex.a < 0.5) discard; fragColor = vec4(tex.rgb, 1.0); return; }
    if (uPass == 0 && col.a < 0.999) discard;
    if (uPass == 1 && col.a >= 0.999) discard;
    vec3 n = surf.w > 0.5 ? normalize(vNormal) : normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    vec3 toEye = normalize(uEye - vWorld);
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 base = col.rgb * tex.rgb;
    vec3 diffuse = vec3(uAmbient * surf.x);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = -uLightDir[i];
        diffuse += surf.y * max(dot(n, l), 0.0) * uLightColor[i];
        vec3 h = normalize(l + toEye);
        specular += surf.z * pow(max(dot(n, h), 0.0), 20.0) * uLightColor[i];
    }
    fragColor = vec4(min(base * diffuse + specular, vec3(1.0)), col.a);
}
)";

const char* kBackdropVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
void main() { vUv = aUv; gl_Position = vec4(aPos, 0.0, 1.0); }
)";

const char* kBackdropFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTexture, vUv).rgb, 1.0); }
)";

// Expanded vertex: position, normal, uv, colour with opacity, surface with the smooth flag.
constexpr int kStride = 16;

void upload(const Matrix& m, float out[16])
{
    // Row-vector matrices read column-major are their column-vector transposes: upload as they are.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.element(r, c);
}

Matrix normalMatrix(const Matrix& model)
{
    auto inv = model.inverse();
    Matrix n;
    if (!inv) return n;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n.setElement(r, c, inv->element(c, r));
    return n;
}

// Projection for row vectors: camera space (looking along +z, image x = -camera x) to clip space.
Matrix projection(const Camera& cam)
{
    Real n = cam.nearClip(), f = cam.farClip();
    Matrix p;
    p.setElement(0, 0, -1 / cam.viewWindowX());
    p.setElement(1, 1, 1 / cam.viewWindowY());
    p.setElement(2, 2, (f + n) / (f - n));
    p.setElement(2, 3, 1);
    p.setElement(3, 2, -2 * f * n / (f - n));
    p.setElement(3, 3, 0);
    return p;
}

std::uint8_t byte(Real v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

struct GlRenderer::Mesh {
    std::uint64_t topo = ~0ull, geom = ~0ull, mat = ~0ull;
    std::uint64_t lastFrame = 0;
    unsigned vao = 0, posVbo = 0, normalVbo = 0, ebo = 0;
    unsigned triPolyBuf = 0, triPolyTex = 0, matBuf = 0, matTex = 0;
    int indexCount = 0;
    bool smooth = false, transparent = false;
    std::vector<int> textured;  // 1-based polygons drawn with their texture coordinates
    struct Batch {
        TexturePtr texture;
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    std::vector<Batch> batches;
};

struct GlRenderer::TextureObject {
    TexturePtr keep;
    unsigned id = 0;
};

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer()
{
    if (!ready_) return;
    for (auto& [h, m] : meshes_) {
        (void)h;
        for (auto& b : m->batches) {
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(1, &b.vbo);
        }
        glDeleteVertexArrays(1, &m->vao);
        unsigned bufs[] = {m->posVbo, m->normalVbo, m->ebo, m->triPolyBuf, m->matBuf};
        glDeleteBuffers(5, bufs);
        unsigned tex[] = {m->triPolyTex, m->matTex};
        glDeleteTextures(2, tex);
    }
    for (auto& [k, t] : textures_) {
        (void)k;
        glDeleteTextures(1, &t->id);
    }
    for (auto& [k, id] : rasterTextures_) {
        (void)k;
        glDeleteTextures(1, &id);
    }
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteProgram(program_);
    glDeleteProgram(indexedProgram_);
    glDeleteProgram(backdropProgram_);
}

namespace {

unsigned compile(QOpenGLExtraFunctions& gl, const char* vs, const char* fs, QString& error)
{
    auto stage = [&](GLenum kind, const char* src) -> unsigned {
        unsigned s = gl.glCreateShader(kind);
        gl.glShaderSource(s, 1, &src, nullptr);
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
    };
    unsigned v = stage(GL_VERTEX_SHADER, vs);
    if (!v) return 0;
    unsigned f = stage(GL_FRAGMENT_SHADER, fs);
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

}  // namespace

bool GlRenderer::initialize()
{
    initializeOpenGLFunctions();
    const std::string expanded = std::string("#version 330 core\n#define EXPANDED 1\n");
    const std::string indexed = std::string("#version 330 core\n");
    program_ = compile(*this, (expanded + kVertexBody).c_str(), (expanded + kFragmentBody).c_str(), error_);
    if (!program_) return false;
    indexedProgram_ = compile(*this, (indexed + kVertexBody).c_str(), (indexed + kFragmentBody).c_str(), error_);
    if (!indexedProgram_) return false;
    backdropProgram_ = compile(*this, kBackdropVertex, kBackdropFragment, error_);
    if (!backdropProgram_) return false;
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

GlRenderer::Mesh& GlRenderer::meshFor(Clump& clump)
{
    auto& slot = meshes_[clump.handle()];
    if (!slot) slot = std::make_unique<Mesh>();
    slot->lastFrame = frame_;
    updateMesh(clump, *slot);
    return *slot;
}

void GlRenderer::updateMesh(Clump& clump, Mesh& m)
{
    bool topo = m.topo != clump.topologyVersion();
    bool geom = topo || m.geom != clump.geometryVersion();
    bool mat = topo || m.mat != clump.materialVersion();
    if (!geom && !mat) return;
    const int np = clump.polygonCount();

    if (topo) {
        if (!m.vao) {
            glGenVertexArrays(1, &m.vao);
            unsigned b[5];
            glGenBuffers(5, b);
            m.posVbo = b[0], m.normalVbo = b[1], m.ebo = b[2], m.triPolyBuf = b[3], m.matBuf = b[4];
            unsigned t[2];
            glGenTextures(2, t);
            m.triPolyTex = t[0], m.matTex = t[1];
        }
        std::vector<std::uint32_t> indices;
        std::vector<std::int32_t> triPoly;
        m.textured.clear();
        for (int p = 1; p <= np; ++p) {
            const Polygon& poly = clump.polygon(p);
            if (poly.texture && !poly.texture->raster().empty() && !poly.uvs.empty()) {
                m.textured.push_back(p);
                continue;
            }
            const auto& v = poly.vertices;
            for (std::size_t i = 1; i + 1 < v.size(); ++i) {
                indices.insert(indices.end(), {std::uint32_t(v[0] - 1), std::uint32_t(v[i] - 1), std::uint32_t(v[i + 1] - 1)});
                triPoly.push_back(p - 1);
            }
        }
        m.indexCount = int(indices.size());
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.posVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, m.normalVbo);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        glBindBuffer(GL_TEXTURE_BUFFER, m.triPolyBuf);
        glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(std::max<std::size_t>(triPoly.size(), 1) * 4), triPoly.data(), GL_STATIC_DRAW);
        glBindTexture(GL_TEXTURE_BUFFER, m.triPolyTex);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_R32I, m.triPolyBuf);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        glBindBuffer(GL_TEXTURE_BUFFER, 0);
        m.topo = clump.topologyVersion();
    }

    if (mat) {
        std::vector<std::uint8_t> bytes(std::size_t(std::max(np, 1)) * 8, 0);
        bool smooth = false, transparent = false;
        for (int p = 1; p <= np; ++p) {
            const Polygon& poly = clump.polygon(p);
            std::uint8_t* b = bytes.data() + std::size_t(p - 1) * 8;
            bool s = poly.lightSampling == kSamplingVertex;
            b[0] = byte(poly.color.r), b[1] = byte(poly.color.g), b[2] = byte(poly.color.b);
            // Opacity 0 must stay 0 and any other opacity above 0, whatever the rounding.
            b[3] = poly.opacity <= 0 ? 0 : std::max<std::uint8_t>(1, byte(poly.opacity));
            b[4] = byte(poly.surface.ambient), b[5] = byte(poly.surface.diffuse), b[6] = byte(poly.surface.specular);
            b[7] = s ? 255 : 0;
            smooth |= s;
            transparent |= poly.opacity > 0 && poly.opacity < 0.999f;
        }
        glBindBuffer(GL_TEXTURE_BUFFER, m.matBuf);
        glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
        // Attached after the data store exists: some drivers do not follow a later allocation.
        glBindTexture(GL_TEXTURE_BUFFER, m.matTex);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA8, m.matBuf);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        glBindBuffer(GL_TEXTURE_BUFFER, 0);
        if (smooth && !m.smooth) geom = true;  // normals now needed
        m.smooth = smooth;
        m.transparent = transparent;
        m.mat = clump.materialVersion();
    }

    if (geom) {
        const auto& vx = clump.vertices();
        glBindBuffer(GL_ARRAY_BUFFER, m.posVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<std::size_t>(vx.size(), 1) * sizeof(Vec3)), vx.data(), GL_STREAM_DRAW);
        // Faces shaded flat take their normal from the screen-space slope of the surface, so
        // vertex normals are only computed and uploaded while some face is smooth.
        std::vector<Vec3> normals;
        if (m.smooth || topo) normals.assign(std::max<std::size_t>(vx.size(), 1), Vec3{});
        if (m.smooth) {
            for (int p = 1; p <= np; ++p) {
                const Polygon& poly = clump.polygon(p);
                Vec3 n;
                std::size_t k = poly.vertices.size();
                for (std::size_t i = 0; i < k; ++i) {
                    Vec3 a = vx[std::size_t(poly.vertices[i] - 1)], b = vx[std::size_t(poly.vertices[(i + 1) % k] - 1)];
                    n += Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
                }
                for (int v : poly.vertices) normals[std::size_t(v - 1)] += n;
            }
            for (Vec3& n : normals) n = normalized(n);
        }
        if (!normals.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, m.normalVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(normals.size() * sizeof(Vec3)), normals.data(), GL_STREAM_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        m.geom = clump.geometryVersion();
    }

    // Textured faces: corners expanded with their own texture coordinates, one batch per texture.
    if (m.textured.empty() && m.batches.empty()) return;
    for (auto& b : m.batches) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
    }
    m.batches.clear();
    std::unordered_map<const Texture*, std::vector<float>> groups;
    std::unordered_map<const Texture*, TexturePtr> owners;
    for (int p : m.textured) {
        const Polygon& poly = clump.polygon(p);
        Vec3 n = clump.polygonNormal(p);
        auto& data = groups[poly.texture.get()];
        owners[poly.texture.get()] = poly.texture;
        for (std::size_t i = 1; i + 1 < poly.vertices.size(); ++i)
            for (std::size_t c : {std::size_t(0), i, i + 1}) {
                Vec3 v = clump.vertex(poly.vertices[c]);
                Uv uv = poly.uvs[c];
                data.insert(data.end(), {v.x, v.y, v.z, n.x, n.y, n.z, uv.u, uv.v, poly.color.r, poly.color.g, poly.color.b,
                                         poly.opacity, poly.surface.ambient, poly.surface.diffuse, poly.surface.specular, 0.0f});
            }
    }
    for (auto& [tex, data] : groups) {
        Mesh::Batch b;
        b.texture = owners[tex];
        b.count = int(data.size() / kStride);
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        const int sizes[] = {3, 3, 2, 4, 4};
        int offset = 0;
        for (int a = 0; a < 5; ++a) {
            glEnableVertexAttribArray(unsigned(a));
            glVertexAttribPointer(unsigned(a), sizes[a], GL_FLOAT, GL_FALSE, kStride * sizeof(float),
                                  reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
            offset += sizes[a];
        }
        glBindVertexArray(0);
        m.batches.push_back(std::move(b));
    }
}

unsigned GlRenderer::textureFor(const TexturePtr& texture)
{
    auto& slot = textures_[texture.get()];
    if (slot) return slot->id;
    slot = std::make_unique<TextureObject>();
    slot->keep = texture;
    const Raster& r = texture->raster();
    glGenTextures(1, &slot->id);
    glBindTexture(GL_TEXTURE_2D, slot->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width(), r.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, r.pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return slot->id;
}

void GlRenderer::setFrameUniforms(Scene& scene, const Camera& camera)
{
    auto view = camera.matrix().inverse();
    Matrix vp = (view ? *view : Matrix()) * projection(camera);
    float m[16];
    upload(vp, m);
    Vec3 eye = camera.position();
    int n = std::min<int>(8, int(scene.lights().size()));
    for (unsigned prog : {indexedProgram_, program_}) {
        glUseProgram(prog);
        glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, m);
        glUniform3f(glGetUniformLocation(prog, "uEye"), eye.x, eye.y, eye.z);
        glUniform1f(glGetUniformLocation(prog, "uAmbient"), scene.ambient());
        glUniform1i(glGetUniformLocation(prog, "uLightCount"), n);
        for (int i = 0; i < n; ++i) {
            const Light& l = scene.lights()[std::size_t(i)];
            std::string idx = "[" + std::to_string(i) + "]";
            glUniform3f(glGetUniformLocation(prog, ("uLightDir" + idx).c_str()), l.direction.x, l.direction.y, l.direction.z);
            glUniform3f(glGetUniformLocation(prog, ("uLightColor" + idx).c_str()), l.color.r * l.brightness,
                        l.color.g * l.brightness, l.color.b * l.brightness);
        }
        glUniform1i(glGetUniformLocation(prog, "uTriPoly"), 1);
        glUniform1i(glGetUniformLocation(prog, "uMaterial"), 2);
        glUniform1i(glGetUniformLocation(prog, "uTexture"), 0);
    }
}

void GlRenderer::drawScene(Scene& scene, const Camera& camera, int pass, std::vector<Clump*>* ids)
{
    (void)camera;
    struct Item {
        Clump* clump;
        Matrix ltm;
        Mesh* mesh;
        unsigned id;
    };
    std::vector<Item> items;
    std::function<void(Clump&, const Matrix&)> visit = [&](Clump& c, const Matrix& parent) {
        Matrix ltm = c.joint() * parent;
        Mesh& mesh = meshFor(c);
        if (c.state() != kClumpOff && c.polygonCount() > 0 && (pass != 1 || mesh.transparent)) {
            unsigned id = 0;
            if (ids) {
                ids->push_back(&c);
                id = unsigned(ids->size());
            }
            items.push_back({&c, ltm, &mesh, id});
        }
        for (int i = 0; i < c.childCount(); ++i) visit(*c.child(i), ltm);
    };
    for (int i = 0; i < scene.clumpCount(); ++i) visit(*scene.clump(i), Matrix());

    // Indexed faces first, then the textured ones, each with its own program.
    for (int expanded = 0; expanded < 2; ++expanded) {
        unsigned prog = expanded ? program_ : indexedProgram_;
        glUseProgram(prog);
        const int uModel = glGetUniformLocation(prog, "uModel");
        const int uNormal = glGetUniformLocation(prog, "uNormalMatrix");
        const int uTextured = glGetUniformLocation(prog, "uTextured");
        const int uIdColor = glGetUniformLocation(prog, "uIdColor");
        glUniform1i(glGetUniformLocation(prog, "uPass"), pass);
        for (const Item& it : items) {
            Mesh& mesh = *it.mesh;
            if (expanded ? mesh.batches.empty() : mesh.indexCount == 0) continue;
            float m[16];
            upload(it.ltm, m);
            glUniformMatrix4fv(uModel, 1, GL_FALSE, m);
            upload(normalMatrix(it.ltm), m);
            glUniformMatrix4fv(uNormal, 1, GL_FALSE, m);
            if (ids)
                glUniform4f(uIdColor, float((it.id >> 16) & 255) / 255, float((it.id >> 8) & 255) / 255,
                            float(it.id & 255) / 255, 1);
            if (!expanded) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_BUFFER, mesh.triPolyTex);
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_BUFFER, mesh.matTex);
                glActiveTexture(GL_TEXTURE0);
                glBindVertexArray(mesh.vao);
                glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
                continue;
            }
            glUniform1i(uTextured, 1);
            for (const auto& b : mesh.batches) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, textureFor(b.texture));
                glBindVertexArray(b.vao);
                glDrawArrays(GL_TRIANGLES, 0, b.count);
            }
        }
    }
    glBindVertexArray(0);
}

void GlRenderer::drawBackdrop(const Camera& camera)
{
    const auto& raster = camera.backdrop();
    if (!raster || raster->empty()) return;
    auto& id = rasterTextures_[raster.get()];
    if (!id) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, raster->width(), raster->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     raster->pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // The raster at its own size, its top-left corner at the backdrop offset of the viewport.
    const Viewport& vp = camera.viewport();
    float x0 = 2.0f * float(camera.backdropOffsetX()) / float(vp.width) - 1;
    float y0 = 1 - 2.0f * float(camera.backdropOffsetY()) / float(vp.height);
    float x1 = x0 + 2.0f * float(raster->width()) / float(vp.width);
    float y1 = y0 - 2.0f * float(raster->height()) / float(vp.height);
    const float quad[16] = {x0, y0, 0, 0, x1, y0, 1, 0, x0, y1, 0, 1, x1, y1, 1, 1};
    // Cut off outside the backdrop viewport, which counts y from the viewport's top.
    if (const auto& bv = camera.backdropViewport()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(glViewport_[0] + bv->x, glViewport_[1] + vp.height - bv->y - bv->height, bv->width, bv->height);
    }
    glUseProgram(backdropProgram_);
    glUniform1i(glGetUniformLocation(backdropProgram_, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void GlRenderer::drawSprites(Scene& scene, const Camera& camera)
{
    if (scene.sprites().empty()) return;
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uPass"), 3);
    glUniform1i(glGetUniformLocation(program_, "uTextured"), 1);
    float ident[16];
    upload(Matrix(), ident);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uModel"), 1, GL_FALSE, ident);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uNormalMatrix"), 1, GL_FALSE, ident);
    Vec3 right = camera.right(), up = camera.up();
    unsigned vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const int sizes[] = {3, 3, 2, 4, 4};
    int offset = 0;
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(unsigned(a));
        glVertexAttribPointer(unsigned(a), sizes[a], GL_FLOAT, GL_FALSE, kStride * sizeof(float),
                              reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
        offset += sizes[a];
    }
    for (const Sprite& s : scene.sprites()) {
        if (!s.raster || s.raster->empty()) continue;
        auto& id = rasterTextures_[s.raster.get()];
        if (!id) {
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.raster->width(), s.raster->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         s.raster->pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        // Image +x is camera -x: the sprite's left edge lies towards camera +x.
        Real h = s.size / 2, w = h * Real(s.raster->width()) / Real(s.raster->height());
        Vec3 c[4] = {s.position + right * w + up * h, s.position - right * w + up * h, s.position + right * w - up * h,
                     s.position - right * w - up * h};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        std::vector<float> data;
        for (int k = 0; k < 4; ++k)
            data.insert(data.end(), {c[k].x, c[k].y, c[k].z, 0, 0, 1, uv[k][0], uv[k][1], 1, 1, 1, 1, 1, 0, 0, 0});
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, id);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
}

void GlRenderer::setViewport(const Camera& camera, int targetHeight)
{
    // The camera's viewport counts y from the top of the target, GL from the bottom.
    const Viewport& vp = camera.viewport();
    if (targetHeight <= 0) targetHeight = vp.y + vp.height;
    glViewport_[0] = vp.x;
    glViewport_[1] = targetHeight - vp.y - vp.height;
    glViewport(glViewport_[0], glViewport_[1], vp.width, vp.height);
}

void GlRenderer::render(Scene& scene, const Camera& camera, int targetHeight)
{
    if (!ready_) return;
    ++frame_;
    setViewport(camera, targetHeight);
    Color bg = camera.background();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawBackdrop(camera);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    setFrameUniforms(scene, camera);
    drawScene(scene, camera, 0, nullptr);
    glEnable(GL_BLEND);
    // The target's alpha stays 1: the picture is opaque wherever it is read back.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    drawScene(scene, camera, 1, nullptr);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawSprites(scene, camera);
    glUseProgram(0);
}

void GlRenderer::renderIds(Scene& scene, const Camera& camera, std::vector<Clump*>& clumps, int targetHeight)
{
    if (!ready_) return;
    ++frame_;
    clumps.clear();
    setViewport(camera, targetHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    setFrameUniforms(scene, camera);
    drawScene(scene, camera, 2, &clumps);
    glUseProgram(0);
}

void GlRenderer::collectGarbage()
{
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        Mesh& m = *it->second;
        if (m.lastFrame == frame_) {
            ++it;
            continue;
        }
        for (auto& b : m.batches) {
            glDeleteVertexArrays(1, &b.vao);
            glDeleteBuffers(1, &b.vbo);
        }
        glDeleteVertexArrays(1, &m.vao);
        unsigned bufs[] = {m.posVbo, m.normalVbo, m.ebo, m.triPolyBuf, m.matBuf};
        glDeleteBuffers(5, bufs);
        unsigned tex[] = {m.triPolyTex, m.matTex};
        glDeleteTextures(2, tex);
        it = meshes_.erase(it);
    }
}

}  // namespace gfx
