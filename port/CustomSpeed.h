#pragma once

// Linux's arbitrary-speed interface, for speeds without a termios constant.
// Kept apart because its header clashes with <termios.h>.
bool SetCustomSpeed(int fd, unsigned speed);
