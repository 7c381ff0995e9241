/*
 * Builds the changer's state and turns memory exhaustion into null.
 */
#include "core/toolchanger/AtcState.h"

#include <new>

std::unique_ptr<AtcState> CreateAtcState()
{
    try {
        return std::make_unique<AtcState>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
