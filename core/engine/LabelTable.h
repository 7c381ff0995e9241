#pragma once
// LabelTable: the O (sub-program) and N (line) labels of the running program and the lines they stand on.
// Open addressing: a label starts at its number modulo the table size and takes the next free slot.

#include <cstdint>
#include <vector>

struct LabelEntry {
    int32_t number = -1;   // -1: empty
    int32_t line = 0;      // 0-based
    uint8_t kind = 0;      // 'O' or 'N'
};

class LabelTable {
public:
    explicit LabelTable(int size);
    int Size() const { return static_cast<int>(entries_.size()); }
    void Clear();
    // 1 when added; otherwise the stop code: 17 (the same number and kind twice), 18 (table full), 14 (a
    // negative number, which has no slot).
    int Add(int number, int line, uint8_t kind);
    int Find(int number, uint8_t kind) const;   // the line, or -1

private:
    std::vector<LabelEntry> entries_;
};
