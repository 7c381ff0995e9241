/*
 * Stores labels in a fixed ring of slots that Add and Find probe in the same order. Labels are not
 * removed singly, so an empty slot proves that a search can stop.
 */
#include "core/engine/LabelTable.h"

#include <algorithm>

// At least one slot, or the modulo would divide by zero.
LabelTable::LabelTable(int size) : entries_(static_cast<size_t>(std::max(size, 1))) {}

void LabelTable::Clear() { std::fill(entries_.begin(), entries_.end(), LabelEntry{}); }

int LabelTable::Add(int number, int line, uint8_t kind)
{
    if (number < 0) return 14;
    const int size = Size();
    const int first = number % size;
    int slot = first;
    do {
        LabelEntry& e = entries_[static_cast<size_t>(slot)];
        if (e.number == -1) {
            e = {number, line, kind};
            return 1;
        }
        if (e.number == number && e.kind == kind) return 17;
        // With size 10, label 13 finds slot 3 taken by 3 and goes to 4.
        slot = (slot + 1) % size;
    } while (slot != first);
    return 18;
}

int LabelTable::Find(int number, uint8_t kind) const
{
    if (number < 0) return -1;
    const int size = Size();
    const int first = number % size;
    int slot = first;
    do {
        const LabelEntry& e = entries_[static_cast<size_t>(slot)];
        if (e.number == -1) return -1;
        if (e.number == number && e.kind == kind) return e.line;
        slot = (slot + 1) % size;
    } while (slot != first);
    return -1;
}
