/* Planted in the working folder under a library's name: when a program loads it, it leaves
   the file "hijacked" there. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void Announce(void)
{
    const int fd = open("hijacked", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
}
