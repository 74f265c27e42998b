#pragma once

// Moves a descriptor of 0..2 to 3 or above (closing the old one), so that it never
// stands for a closed standard stream nor reads as "no handle"; -1 stays -1 and a
// failure keeps errno.
int MoveAboveStdio(int fd);
