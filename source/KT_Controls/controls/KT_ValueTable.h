#pragma once
// A table of int cells as an engine data block carries it: int rows, int
// columns, then rows x columns ints row by row; and a coordinate in it (row,
// column; 8 bytes). The view reads a block in place and never beyond the
// block's size: a header whose cells do not fit counts as no table. Any thread
// that owns the block.

#include <cstddef>
#include <cstdint>
#include <cstring>

class KT_ValueTable {
public:
    struct Coord {
        int32_t row = 0;
        int32_t column = 0;
        bool operator==(const Coord&) const = default;
    };
    static_assert(sizeof(Coord) == 8);

    KT_ValueTable() = default;
    /** A view of the block of that many bytes; invalid when the header's cells do not fit. [any] */
    KT_ValueTable(const void* block, size_t bytes)
    {
        if (!block || bytes < 2 * sizeof(int32_t))
            return;
        int32_t header[2];
        std::memcpy(header, block, sizeof header);
        if (header[0] <= 0 || header[1] <= 0)
            return;
        const uint64_t cells = uint64_t(header[0]) * uint64_t(header[1]);
        if (cells > (bytes - sizeof header) / sizeof(int32_t))
            return;
        mBlock = static_cast<const uint8_t*>(block);
        mRows = header[0];
        mColumns = header[1];
    }
    bool isValid() const { return mBlock != nullptr; }
    int rows() const { return mRows; }
    int columns() const { return mColumns; }
    bool contains(const Coord& c) const { return c.row >= 0 && c.row < mRows && c.column >= 0 && c.column < mColumns; }
    /** The cell (engine blocks have no alignment: read as a copy); 0 outside the table. [any] */
    int32_t cell(int row, int column) const
    {
        if (!contains({ row, column }))
            return 0;
        int32_t v;
        std::memcpy(&v, mBlock + (2 + size_t(row) * size_t(mColumns) + size_t(column)) * sizeof(int32_t), sizeof v);
        return v;
    }
    /** Bytes of a table of that size. [any] */
    static size_t bytesFor(int rows, int columns) { return (2 + size_t(rows) * size_t(columns)) * sizeof(int32_t); }

private:
    const uint8_t* mBlock = nullptr;
    int mRows = 0;
    int mColumns = 0;
};
