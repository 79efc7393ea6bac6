#include "pc/serial/phonebook.h"
