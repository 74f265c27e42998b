#pragma once

// Linux's arbitrary-speed interface, for speeds without a termios constant.
// Kept apart because its header clashes with <termios.h>.
bool SetCustomSpeed(int fd, unsigned speed);
// The output speed of the tty in bit/s, also one without a termios constant; 0 when unknown.
unsigned LineSpeed(int fd);
