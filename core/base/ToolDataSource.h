// What the interpreter reads of the tools: the highest tool number, a tool's offset vector (the length
// offset on the third axis) and its cutter-compensation offset. The tool library answers for the
// programs that have one; tests give their own tables.
#pragma once

class ToolDataSource {
public:
    virtual ~ToolDataSource() = default;
    virtual int MaxToolNumber() const = 0;
    // out holds four values, one per axis; a tool outside the table gives zeros.
    virtual void ToolOffsetVector(int tool, double* out) const = 0;
    virtual double ToolDiameterOffset(int tool) const = 0;
};
