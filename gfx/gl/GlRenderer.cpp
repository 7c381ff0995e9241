#include "gfx/gl/GlRenderer.h"

#include "gfx/ClipVolume.h"
#include "gfx/gl/GlShaders.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

namespace gfx {

namespace {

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

// The program each form of faces is drawn by, in the order of GlRenderer's forms.
constexpr GlProgram kFormPrograms[] = {GlProgram::Faces, GlProgram::IndexedFlatFaces, GlProgram::IndexedFaces,
                                       GlProgram::TexturedFaces};

// Sprite corner: position, normal, texture coordinates, colour, surface (as expanded faces).
constexpr int kSpriteStride = 16;

}  // namespace

struct GlRenderer::TextureObject {
    TexturePtr keep;
    unsigned id = 0;
};

struct GlRenderer::Item {
    Clump* clump;
    Matrix ltm;
    GlMesh* mesh;
    unsigned id;
    Real depth;  // of the centre of the mesh's box along the camera's view
};

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer()
{
    if (!ready_) return;
    meshes_.clear();
    for (auto& [k, t] : textures_) {
        (void)k;
        glDeleteTextures(1, &t->id);
    }
    for (auto& [k, id] : rasterTextures_) {
        (void)k;
        glDeleteTextures(1, &id);
    }
    unsigned vaos[] = {quadVao_, spriteVao_}, vbos[] = {quadVbo_, spriteVbo_};
    glDeleteVertexArrays(2, vaos);
    glDeleteBuffers(2, vbos);
    for (auto& set : programSets_)
        if (set) deletePrograms(*set);
    for (Program& p : ids_) glDeleteProgram(p.id);
    glDeleteProgram(sprites_.id);
    glDeleteProgram(backdrop_.id);
}

void GlRenderer::deletePrograms(ProgramSet& set)
{
    for (auto& byForm : set.lit)
        for (Program& p : byForm) glDeleteProgram(p.id);
}

bool GlRenderer::makeProgram(Program& program, GlProgram which, GlShading shading, int lights)
{
    const unsigned id = compileGlProgram(*this, which, error_, packedVertices_, shading, lights);
    if (!id) return false;
    program.id = id;
    auto at = [id, this](const std::string& name) { return glGetUniformLocation(id, name.c_str()); };
    program.viewProj = at("uViewProj");
    program.eye = at("uEye");
    program.ambient = at("uAmbient");
    for (int i = 0; i < kMaxLights; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        program.lightDir[i] = at("uLightDir" + index);
        program.lightColor[i] = at("uLightColor" + index);
    }
    program.model = at("uModel");
    program.normalMatrix = at("uNormalMatrix");
    program.idColor = at("uIdColor");
    // The texture units are the same for every frame.
    glUseProgram(id);
    const std::pair<const char*, int> units[] = {
        {"uTexture", 0}, {"uCorners", 1}, {"uMaterial", 2}, {"uPositions", 4}, {"uNormals", 5}};
    for (auto [name, unit] : units) glUniform1i(at(name), unit);
    glUseProgram(0);
    return true;
}

bool GlRenderer::initialize()
{
    initializeOpenGLFunctions();
    if (const QOpenGLContext* context = QOpenGLContext::currentContext())
        packedVertices_ = context->format().version() >= qMakePair(4, 0) ||
                          context->hasExtension("GL_ARB_texture_buffer_object_rgb32");
    if (!programsFor(kUsualLights)) return false;
    for (int form = 0; form < kForms; ++form)
        if (!makeProgram(ids_[form], kFormPrograms[form], GlShading::Ids)) return false;
    if (!makeProgram(sprites_, GlProgram::Sprites, GlShading::Lit)) return false;
    if (!makeProgram(backdrop_, GlProgram::Backdrop, GlShading::Lit)) return false;
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const int sizes[] = {3, 3, 2, 4, 4};
    int offset = 0;
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(unsigned(a));
        glVertexAttribPointer(unsigned(a), sizes[a], GL_FLOAT, GL_FALSE, kSpriteStride * sizeof(float),
                              reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
        offset += sizes[a];
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ready_ = true;
    return true;
}

GlRenderer::ProgramSet* GlRenderer::programsFor(int lights)
{
    lights = std::clamp(lights, 0, kMaxLights);
    auto& slot = programSets_[lights];
    if (slot) return slot.get();
    static_assert(std::size(kFormPrograms) == kForms);
    auto set = std::make_unique<ProgramSet>();
    set->lights = lights;
    for (int form = 0; form < kForms; ++form)
        for (GlShading shading : {GlShading::Lit, GlShading::WithoutHighlights})
            if (!makeProgram(set->lit[form][int(shading)], kFormPrograms[form], shading, lights)) {
                deletePrograms(*set);
                return nullptr;
            }
    slot = std::move(set);
    return slot.get();
}

bool GlRenderer::choosePrograms(const Scene& scene)
{
    programs_ = programsFor(int(std::min<std::size_t>(scene.lights().size(), kMaxLights)));
    return programs_ != nullptr;
}

GlMesh& GlRenderer::meshFor(Clump& clump)
{
    auto& slot = meshes_[clump.handle()];
    if (!slot) {
        QOpenGLExtraFunctions& gl = *this;
        slot = std::make_unique<GlMesh>(gl, packedVertices_);
    }
    slot->lastFrame = frame_;
    slot->update(clump);
    return *slot;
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

unsigned GlRenderer::rasterTexture(const std::shared_ptr<Raster>& raster)
{
    auto& id = rasterTextures_[raster.get()];
    if (!id) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, raster->width(), raster->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     raster->pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return id;
}

void GlRenderer::setFrameUniforms(Scene& scene, const Camera& camera, bool ids)
{
    auto view = camera.matrix().inverse();
    Matrix vp = (view ? *view : Matrix()) * projection(camera);
    float m[16];
    upload(vp, m);
    Vec3 eye = camera.position();
    auto set = [&](const Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, m);
        if (ids) return;
        glUniform3f(p.eye, eye.x, eye.y, eye.z);
        glUniform1f(p.ambient, scene.ambient());
        for (int i = 0; i < programs_->lights; ++i) {
            const Light& l = scene.lights()[std::size_t(i)];
            glUniform3f(p.lightDir[i], l.direction.x, l.direction.y, l.direction.z);
            glUniform3f(p.lightColor[i], l.color.r * l.brightness, l.color.g * l.brightness, l.color.b * l.brightness);
        }
    };
    if (ids) {
        for (const Program& p : ids_) set(p);
        return;
    }
    for (auto& byForm : programs_->lit)
        for (const Program& p : byForm) set(p);
    set(sprites_);
}

std::vector<GlRenderer::Item> GlRenderer::collect(Scene& scene, const Camera& camera, std::vector<Clump*>* ids)
{
    auto view = camera.matrix().inverse();
    const Matrix toCamera = view ? *view : Matrix();
    const Matrix toClip = toCamera * projection(camera);
    std::vector<Item> items;
    std::function<void(Clump&, const Matrix&)> visit = [&](Clump& c, const Matrix& parent) {
        Matrix ltm = c.joint() * parent;
        // Every clump is brought up to date, shown or not, so that nothing is left to do when
        // it is shown again.
        GlMesh& mesh = meshFor(c);
        // A clump wholly outside the view is left out (its children may still show): the
        // renderer would shade its corners only to clip every face away.
        if (c.state() != kClumpOff && c.polygonCount() > 0 && !boxOutsideClipVolume(c.bounds(), ltm * toClip)) {
            unsigned id = 0;
            if (ids) {
                ids->push_back(&c);
                id = unsigned(ids->size());
            }
            const Box& b = mesh.bounds();
            Real depth = b.empty() ? 0 : (ltm * toCamera).transformPoint((b.min + b.max) * 0.5f).z;
            items.push_back({&c, ltm, &mesh, id, depth});
        }
        for (int i = 0; i < c.childCount(); ++i) visit(*c.child(i), ltm);
    };
    for (int i = 0; i < scene.clumpCount(); ++i) visit(*scene.clump(i), Matrix());
    return items;
}

void GlRenderer::drawItems(std::vector<Item>& items, const Camera& camera, int layer, bool ids)
{
    // Opaque faces nearest first, so that hidden pixels fail the depth test before they are
    // shaded; see-through faces farthest first, so that they blend over what lies behind.
    std::stable_sort(items.begin(), items.end(), [layer](const Item& a, const Item& b) {
        return layer == GlMesh::kOpaque ? a.depth < b.depth : a.depth > b.depth;
    });
    const auto l = GlMesh::Layer(layer);
    // Triangles drawn since the fill threads were last handed the commands (see below).
    int unflushed = 0;
    for (Form form : {kFaces, kIndexedFlat, kIndexed, kTextured}) {
        unsigned current = 0;
        for (const Item& it : items) {
            if (!it.mesh->hasLayer(l)) continue;
            if ((form == kIndexedFlat && it.mesh->smooth()) || (form == kIndexed && !it.mesh->smooth())) continue;
            const GlShading shading = it.mesh->highlights() ? GlShading::Lit : GlShading::WithoutHighlights;
            const Program& prog = ids ? ids_[form] : programs_->lit[form][int(shading)];
            if (prog.id != current) glUseProgram(current = prog.id);
            float m[16];
            upload(it.ltm, m);
            glUniformMatrix4fv(prog.model, 1, GL_FALSE, m);
            upload(normalMatrix(it.ltm), m);
            glUniformMatrix4fv(prog.normalMatrix, 1, GL_FALSE, m);
            if (ids)
                glUniform4f(prog.idColor, float((it.id >> 16) & 255) / 255, float((it.id >> 8) & 255) / 255,
                            float(it.id & 255) / 255, 1);
            int drawn = 0;
            switch (form) {
            case kFaces:
                // A large batch keeps this thread a while (the stock's many thin sides): the faces
                // drawn before it go to the fill threads first. The order of the faces is the same.
                if (layer == GlMesh::kOpaque && !ids && unflushed > 0 &&
                    it.mesh->expandedTriangles(l, false) >= kLargeBatch) {
                    glFlush();
                    unflushed = 0;
                }
                drawn = it.mesh->drawExpanded(l, false, {});
                break;
            case kTextured:
                drawn = it.mesh->drawExpanded(l, true, [this](const TexturePtr& t) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, textureFor(t));
                });
                break;
            case kIndexedFlat:
            case kIndexed:
                drawn = it.mesh->drawIndexed(l, *it.clump, it.ltm, camera, maxBlockPixels_, frame_);
                break;
            case kForms: break;
            }
            if (layer == GlMesh::kOpaque || ids) trianglesDrawn_ += drawn;
            unflushed += drawn;
        }
        // A software renderer fills pixels on its own threads only once the commands are flushed,
        // and shades vertices and sorts triangles into tiles on this one: the plain faces, which
        // cover most of the image, are handed over before the grids' many small triangles are
        // prepared, so that both go on at once.
        if (form == kFaces && layer == GlMesh::kOpaque && !ids) {
            glFlush();
            unflushed = 0;
        }
    }
    glBindVertexArray(0);
}

void GlRenderer::drawBackdrop(const Camera& camera)
{
    const auto& raster = camera.backdrop();
    if (!raster || raster->empty()) return;
    unsigned id = rasterTexture(raster);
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
    glUseProgram(backdrop_.id);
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
    glUseProgram(sprites_.id);
    float ident[16];
    upload(Matrix(), ident);
    glUniformMatrix4fv(sprites_.model, 1, GL_FALSE, ident);
    glUniformMatrix4fv(sprites_.normalMatrix, 1, GL_FALSE, ident);
    Vec3 right = camera.right(), up = camera.up();
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    for (const Sprite& s : scene.sprites()) {
        if (!s.raster || s.raster->empty()) continue;
        unsigned id = rasterTexture(s.raster);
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
    glBindBuffer(GL_ARRAY_BUFFER, 0);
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
    if (!ready_ || !choosePrograms(scene)) return;
    ++frame_;
    trianglesDrawn_ = 0;
    // The GL copies are brought up to date before the clear: the software renderer would otherwise
    // fill the clear on its own, and wait for it, at the first write to a buffer the last frame drew
    // from (the surfaces of a recoloured stock).
    std::vector<Item> items = collect(scene, camera, nullptr);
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
    setFrameUniforms(scene, camera, false);
    drawItems(items, camera, GlMesh::kOpaque, false);
    glEnable(GL_BLEND);
    // The target's alpha stays 1: the picture is opaque wherever it is read back.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    drawItems(items, camera, GlMesh::kSeeThrough, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawSprites(scene, camera);
    glUseProgram(0);
}

void GlRenderer::renderIds(Scene& scene, const Camera& camera, std::vector<Clump*>& clumps, int targetHeight)
{
    clumps.clear();
    if (!ready_) return;
    ++frame_;
    trianglesDrawn_ = 0;
    std::vector<Item> items = collect(scene, camera, &clumps);  // before the clear, as in render()
    setViewport(camera, targetHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    setFrameUniforms(scene, camera, true);
    drawItems(items, camera, GlMesh::kOpaque, true);
    drawItems(items, camera, GlMesh::kSeeThrough, true);
    glUseProgram(0);
}

void GlRenderer::collectGarbage()
{
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second->lastFrame != frame_) {
            it = meshes_.erase(it);
            continue;
        }
        // The blocks chosen for a camera are kept while it keeps drawing now and then.
        if (frame_ > kGridDrawFrames) it->second->dropGridDraws(frame_ - kGridDrawFrames);
        ++it;
    }
}

}  // namespace gfx
