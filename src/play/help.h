#pragma once
// The two help pages.

void ShowHelp();
