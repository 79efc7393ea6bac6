#include "state/play_state.h"

PlayStateRecord PlayState;
