#pragma once
// The frame of the program: start-up, the error trap, shutdown.

#include <array>
#include <functional>
#include <string>

extern int VideoMode;  // 12 or 3 once start-up has chosen
extern bool ModeTrialActive;
extern bool SecondPageMissing;
extern bool FileOpenFailed;
extern std::array<int, 4> SavedBreakVector;
extern std::string LineEnd;  // carriage return, line feed

// The program entry: start-up, the main loop, shutdown. Returns the exit code
// (0); an immediate stop throws pc::ProgramStop.
int RunProgram();

// What the error trap decides for a platform error number.
enum class TrapAction { Retry, Continue, Stop };
// The single handler for failures inside a guarded step: sets the flags,
// and for a fatal failure sounds the beep, writes the message and stops.
TrapAction ErrorTrap(int errorNumber);
// Runs `operation` as a guarded step: the trap is armed only around it.
void GuardedStep(const std::function<void()>& operation);

// The program's error sound: 440 Hz for half a clock tick.
void Beep();
