#pragma once

// Whether the site requires a reason for every change of a safety setting (a threshold, the
// calibration gas, zero, a reset, the output, a restore): then none is sent without one. The
// user's settings keep it, for the window and the command line alike; off by default.
bool IsReasonRequired();
void SetReasonRequired(bool Required);
