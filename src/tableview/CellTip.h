#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CValuePieceSource;

// The tip of a cell whose text is not the whole stored value: the value as Copy writes it (text as
// it is, a blob in hex, a real in the shortest exact form), cut after kCellTipCharacters with an
// ellipsis. Empty when the cell's text is the whole value already, for a null, or when the value
// cannot be read. Reads at most a few hundred bytes of the value.
constexpr std::size_t kCellTipCharacters = 300;
std::u16string CellTipText(CValuePieceSource& source, std::u16string_view cellText);
