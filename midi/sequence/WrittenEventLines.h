#pragma once
// The lines the node writer prints for each event it writes into a music track: a
// run of writing (a track, a grid's update) prints the first few and counts the
// rest, so writing thousands of events prints a bounded log. Per thread.

#include "support/LineBudget.h"

LineBudget& writtenEventLines();
// Ends the run: one line says how many lines were left out, when any were.
void closeWrittenEventLines();
