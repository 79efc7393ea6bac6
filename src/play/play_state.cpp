/*
 * Defines the one PlayState record, which lives for the whole program.
 */
#include "play/play_state.h"

PlayStateRecord PlayState;
