#include "pc/serial/hayes_core.h"
