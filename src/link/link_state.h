#pragma once
// Whether the serial link is up.

extern bool LinkUp;
