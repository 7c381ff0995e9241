/*
 * Offers matrices, clumps and the timed action list to C callers through opaque pointers. Each
 * pointer is the address of a gfx object under another type, so a call casts it, checks for null
 * and passes the work on. Matrices are either created here and owned by the caller, or the one
 * shared scratch matrix. Moving a clump between parents also moves its ownership, which the
 * functions do by detaching it first.
 */
#include "sim3d/robots/CellExports.h"

#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/Clump.h"
#include "gfx/Matrix.h"
#include "gfx/Scene.h"

namespace {

// These casts check nothing: a pointer must really be that of a gfx object of the matching kind.
gfx::Clump* clumpOf(WyClump* c) { return reinterpret_cast<gfx::Clump*>(c); }
const gfx::Clump* clumpOf(const WyClump* c) { return reinterpret_cast<const gfx::Clump*>(c); }
WyClump* wrap(gfx::Clump* c) { return reinterpret_cast<WyClump*>(c); }
gfx::Matrix* matrixOf(WyMatrix* m) { return reinterpret_cast<gfx::Matrix*>(m); }
const gfx::Matrix* matrixOf(const WyMatrix* m) { return reinterpret_cast<const gfx::Matrix*>(m); }
WyMatrix* wrap(gfx::Matrix* m) { return reinterpret_cast<WyMatrix*>(m); }

gfx::Combine combineOf(int code) { return gfx::combineFromCode(code); }

// One matrix for the whole process, made on first use; whatever a caller leaves in it lasts only
// until the next one writes to it.
gfx::Matrix& scratchMatrix()
{
    static gfx::Matrix scratch;
    return scratch;
}

}  // namespace

extern "C" {

int WY_AddUserMovementToList(WyClump* object, WyClump* part, const float* vector, float angle, int kind, std::int32_t due)
{
    sim3d::SimContext* ctx = sim3d::globals().currentContext;
    if (!ctx || !vector) return 0;
    sim3d::TimedAction a;
    // The three floats are copied, so the caller's array need not outlive the call.
    a.vector = {vector[0], vector[1], vector[2]};
    a.angle = angle;
    // The action keeps handles instead of pointers, with 0 standing for no clump.
    a.object = object ? clumpOf(object)->handle() : 0;
    a.part = part ? clumpOf(part)->handle() : 0;
    a.kind = std::int16_t(kind);
    // The caller's due time is a 32-bit tick, so it is converted against the present tick count.
    a.due = sim3d::DueTimeFromTick32(due, sim3d::tickCountMs());
    return sim3d::AddTimedAction(*ctx, a);
}

// The caller owns the matrix and gives it back through WyDestroyMatrix.
WyMatrix* WyCreateMatrix(void) { return wrap(new gfx::Matrix()); }

int WyDestroyMatrix(WyMatrix* matrix)
{
    // The scratch matrix is the library's own.
    if (!matrix || matrixOf(matrix) == &scratchMatrix()) return 0;
    delete matrixOf(matrix);
    return 1;
}

WyMatrix* WyScratchMatrix(void) { return wrap(&scratchMatrix()); }

// Changes the matrix in place and returns the same pointer, so that calls can be nested.
WyMatrix* WyTranslateMatrix(WyMatrix* matrix, float x, float y, float z, int combine)
{
    if (!matrix) return nullptr;
    matrixOf(matrix)->translate({x, y, z}, combineOf(combine));
    return matrix;
}

WyMatrix* WyRotateMatrix(WyMatrix* matrix, float ax, float ay, float az, float degrees, int combine)
{
    if (!matrix) return nullptr;
    matrixOf(matrix)->rotate({ax, ay, az}, degrees, combineOf(combine));
    return matrix;
}

WyMatrix* WyInvertMatrix(const WyMatrix* matrix, WyMatrix* result)
{
    if (!matrix || !result) return nullptr;
    // The inverse is held apart before it is written, so result may be the same matrix as the
    // source. A matrix without an inverse gives null and leaves result untouched.
    const std::optional<gfx::Matrix> inverse = matrixOf(matrix)->inverse();
    if (!inverse) return nullptr;
    *matrixOf(result) = *inverse;
    return result;
}

float WyGetMatrixElement(const WyMatrix* matrix, int row, int column)
{
    // Rows and columns run from 0 to 3. The 0 returned for a bad index looks the same as an
    // element that is 0.
    if (!matrix || row < 0 || row > 3 || column < 0 || column > 3) return 0;
    return matrixOf(matrix)->element(row, column);
}

WyMatrix* WySetMatrixElement(WyMatrix* matrix, int row, int column, float value)
{
    if (!matrix || row < 0 || row > 3 || column < 0 || column > 3) return nullptr;
    matrixOf(matrix)->setElement(row, column, value);
    return matrix;
}

WyClump* WyFindTaggedClump(WyClump* clump, int tag) { return clump ? wrap(clumpOf(clump)->findTagged(tag)) : nullptr; }

// Fills the caller's matrix with a copy, so changing it afterwards does not move the clump;
// WyTransformClump does that.
WyMatrix* WyGetClumpJointMatrix(const WyClump* clump, WyMatrix* matrix)
{
    if (!clump || !matrix) return nullptr;
    *matrixOf(matrix) = clumpOf(clump)->joint();
    return matrix;
}

WyMatrix* WyGetClumpLTM(const WyClump* clump, WyMatrix* matrix)
{
    if (!clump || !matrix) return nullptr;
    *matrixOf(matrix) = clumpOf(clump)->localToWorld();
    return matrix;
}

// The vector needs room for three floats and receives the origin in world coordinates.
float* WyGetClumpOrigin(const WyClump* clump, float* vector)
{
    if (!clump || !vector) return nullptr;
    const gfx::Vec3 o = clumpOf(clump)->worldOrigin();
    vector[0] = o.x;
    vector[1] = o.y;
    vector[2] = o.z;
    return vector;
}

WyClump* WyGetClumpParent(const WyClump* clump) { return clump ? wrap(clumpOf(clump)->parent()) : nullptr; }

WyClump* WyAddChildToClump(WyClump* parent, WyClump* child)
{
    if (!parent || !child || parent == child) return nullptr;
    // With A over B over C, adding A to C walks up from C through B to A, finds the child there
    // and refuses before anything is detached.
    gfx::Clump* c = clumpOf(child);
    // A clump under one of its own children would make a loop.
    for (gfx::Clump* up = clumpOf(parent); up; up = up->parent())
        if (up == c) return nullptr;
    // The detached clump is owned by this local pointer until the new parent takes it.
    gfx::ClumpPtr loose = c->detach();
    if (!loose) return nullptr;
    clumpOf(parent)->addChild(std::move(loose));
    return parent;
}

WyClump* WyRemoveChildFromClump(WyClump* clump)
{
    if (!clump) return nullptr;
    gfx::Clump* c = clumpOf(clump);
    // The scene is fetched while the clump still hangs in it, since it has to take the clump over
    // after the detach.
    gfx::Scene* scene = c->scene();
    // A clump without a parent is refused, so null here does not mean that the clump is gone.
    if (!c->parent() || !scene) return nullptr;
    gfx::ClumpPtr loose = c->detach();
    return loose ? wrap(scene->add(std::move(loose))) : nullptr;
}

WyClump* WyTransformClump(WyClump* clump, const WyMatrix* matrix, int combine)
{
    if (!clump || !matrix) return nullptr;
    clumpOf(clump)->transformJoint(*matrixOf(matrix), combineOf(combine));
    return clump;
}

// Does the same as WyTransformClump, which also works on the joint.
WyClump* WyTransformClumpJoint(WyClump* clump, const WyMatrix* matrix, int combine)
{
    return WyTransformClump(clump, matrix, combine);
}
}
