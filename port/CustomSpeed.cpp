#include "CustomSpeed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

bool SetCustomSpeed(int fd, unsigned speed) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = speed;
    t.c_ospeed = speed;
    if (ioctl(fd, TCSETS2, &t) != 0 || ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // A driver without the speed may quietly take another one: more than 2 % off is refused.
    const unsigned off = t.c_ospeed > speed ? t.c_ospeed - speed : speed - t.c_ospeed;
    if (off * 50 > speed) {
        errno = EINVAL;
        return false;
    }
    return true;
}

unsigned LineSpeed(int fd) {
    struct termios2 t;
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}
