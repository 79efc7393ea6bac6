#pragma once
// The main game loop: returns only after the quit question is answered yes.

void RunGameLoop();
