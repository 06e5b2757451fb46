#pragma once
// The node writer prints a line for each event it writes into a music track. A run
// of writing (a track, a grid's update) prints the first few of them and counts the
// rest, so writing thousands of events prints a bounded log. Per thread.

// Ends the run: one line says how many lines were left out, when any were.
void closeWrittenEventLines();
