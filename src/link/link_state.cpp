#include "link/link_state.h"

bool LinkUp = false;
