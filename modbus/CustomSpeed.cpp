/*
 * Sets any baud rate on a Linux serial descriptor through the termios2 ioctls, keeping the port's
 * other settings.
 */
#include "CustomSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomSpeed(int fd, unsigned speed) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // BOTHER makes the kernel take the speeds as plain numbers.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = speed;
    t.c_ospeed = speed;
    return ioctl(fd, TCSETS2, &t) == 0;
}
