#include "PtyPair.h"

// Apart from PtyPair.cpp: this header clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

unsigned InputLineSpeed(int fd) {
    struct termios2 t;
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ispeed : 0;
}
