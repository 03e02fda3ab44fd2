// The choices the desktop application keeps between sessions, in the user's
// settings of the platform (QSettings).
#pragma once

#include "machine/board_kind.h"

namespace tavrin {

// The board chosen last; the classic one when none was kept or the kept
// value is not a board's name.
BoardKind StoredBoardKind();
void StoreBoardKind(BoardKind kind);

}  // namespace tavrin
