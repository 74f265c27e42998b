#include "Descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int MoveAboveStdio(int fd) {
    // A failed open keeps its errno: it names the cause for the operator.
    if (fd < 0 || fd >= 3)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}
