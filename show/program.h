// The program's own logic around the runtime: the process start, the entry and exit routines and
// the two window-creation handlers.
#pragma once

#include "platform/platform.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "show/card.h"

namespace love::show {

// Runs the whole program on this platform: wires the window descriptions, the handlers and the
// media services into a runtime, calls the entry routine and ends the process. Does not return
// (on the headless backend it ends in headless::Terminated). The script and the closing questions
// take their texts from `card` (see currentCard()), which must outlive the run.
[[noreturn]] void runProgram(platform::Platform& platform, runtime::DrawingTrace* trace = nullptr,
                             const Card& card = defaultCard());

// The program as its file carries it: the show with the card appended to the program (see
// card_payload.h), the default show without one, and for a card that was cut short or damaged
// the runtime error report saying so. Does not return.
[[noreturn]] void runCarriedProgram(platform::Platform& platform, runtime::DrawingTrace* trace = nullptr);

// The descriptions, handlers, platform functions and icon the program brings to its runtime.
runtime::ProgramDeclarations programDeclarations();

// Called once by the runtime; returns 0 when the message loop has ended.
int entryRoutine();
// Releases the program's arrays.
void exitRoutine();
// The start window's "created": loads the show window inside it.
void startWindowCreated();
// The show window's "created": full screen, the board sized, the outlines built, the colour key,
// the photo window and the show timer.
void showWindowCreated();

}  // namespace love::show
