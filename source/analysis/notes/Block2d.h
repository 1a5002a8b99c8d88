#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

/** A dense rows-by-columns matrix, row-major: the value of row r, column c is
    data[r * cols + c]. Used with float elements for the note model's outputs
    (88 pitch rows from MIDI 21, one column per analysis frame).

    Created and shared through std::make_shared; once filled it is only read, so any
    thread may read a matrix that was handed over to it.
*/
template <typename ElementType>
class Block2d
{
public:
    /** A zero-filled matrix; a negative size counts as 0, and a matrix with no cells
        keeps an empty vector.
    */
    Block2d (std::int32_t numRows, std::int32_t numCols)
        : rows (std::max<std::int32_t> (0, numRows)),
          cols (std::max<std::int32_t> (0, numCols)),
          data (static_cast<std::size_t> (rows) * static_cast<std::size_t> (cols), ElementType {})
    {
    }

    /** The first value of a row; the row's cols values follow it. */
    const ElementType* getRow (std::int32_t row) const noexcept { return data.data() + static_cast<std::size_t> (row) * static_cast<std::size_t> (cols); }
    ElementType* getRow (std::int32_t row) noexcept { return data.data() + static_cast<std::size_t> (row) * static_cast<std::size_t> (cols); }

    std::int32_t rows;
    std::int32_t cols;
    std::vector<ElementType> data;
};
