/*
 * Keeps the installed cell model in one atomic pointer, without owning it.
 */
#include "core/base/ICellModel.h"

#include <atomic>

namespace {
std::atomic<ICellModel*> g_cellModel{nullptr};
}

ICellModel* GetCellModel() { return g_cellModel.load(); }

void SetCellModel(ICellModel* model) { g_cellModel.store(model); }
