/*
 * Asks the current machine for its cell size on each call, as modes change it.
 */
#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

int TextCellWidth() {
  return CurrentMachine().text().cellWidth();
}
int TextCellHeight() {
  return CurrentMachine().text().cellHeight();
}

}  // namespace pc
