#pragma once
// The C exports through which an outside program queues its own movements in the current render
// window's robot cell and works on the clumps of its scene. Clumps and matrices are the graphics
// layer's own objects, passed as opaque pointers; a matrix from WyCreateMatrix is the caller's until
// WyDestroyMatrix. Results follow the graphics library's habit: the object worked on, or null / 0 when
// an argument is missing.
#include <cstdint>

extern "C" {

typedef struct WyClumpTag WyClump;    // a gfx::Clump
typedef struct WyMatrixTag WyMatrix;  // a gfx::Matrix

// Queues a timed action (code 0) of the kind for the part of the object, due at the 32-bit millisecond
// tick (the low 32 bits of the engine's clock, as the system's tick counter gives them). 1 when queued;
// 0 without a current render window, with no robot registered, or without a vector.
int WY_AddUserMovementToList(WyClump* object, WyClump* part, const float* vector, float angle, int kind,
                             std::int32_t due);

WyMatrix* WyCreateMatrix(void);
int WyDestroyMatrix(WyMatrix* matrix);
// One matrix of the library for quick work: overwritten by the next caller.
WyMatrix* WyScratchMatrix(void);
WyMatrix* WyTranslateMatrix(WyMatrix* matrix, float x, float y, float z, int combine);
WyMatrix* WyRotateMatrix(WyMatrix* matrix, float ax, float ay, float az, float degrees, int combine);
// The inverse into the result; null (result unchanged) for a singular matrix.
WyMatrix* WyInvertMatrix(const WyMatrix* matrix, WyMatrix* result);
// Rows and columns 0 to 3; 0 outside.
float WyGetMatrixElement(const WyMatrix* matrix, int row, int column);
WyMatrix* WySetMatrixElement(WyMatrix* matrix, int row, int column, float value);

WyClump* WyFindTaggedClump(WyClump* clump, int tag);
WyMatrix* WyGetClumpJointMatrix(const WyClump* clump, WyMatrix* matrix);
WyMatrix* WyGetClumpLTM(const WyClump* clump, WyMatrix* matrix);
// The world origin into the three reals.
float* WyGetClumpOrigin(const WyClump* clump, float* vector);
WyClump* WyGetClumpParent(const WyClump* clump);
WyClump* WyAddChildToClump(WyClump* parent, WyClump* child);
WyClump* WyRemoveChildFromClump(WyClump* clump);
WyClump* WyTransformClump(WyClump* clump, const WyMatrix* matrix, int combine);
WyClump* WyTransformClumpJoint(WyClump* clump, const WyMatrix* matrix, int combine);
}
