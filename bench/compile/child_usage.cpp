// Runs a program with its standard output written to a file and prints on its own standard
// output "<wall µs> <processor µs> <peak KiB> <exit status>" of that child.
//
// Why a launcher of its own: at exec, Linux folds the resident high-water mark of the image
// being replaced into the new program's ru_maxrss. A child started by vfork or posix_spawn
// replaces its parent's image, so the benchmark's own resident size (a Qt program holding the
// generated sources) would be counted as the child's; after fork the copied image still
// counts the parent's pages. Started from this small program without Qt, every measured
// child inherits the same launcher size of about a megabyte, and the figures of both
// compilers compare fairly.
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long long microseconds(const timespec &t)
{
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

long long microseconds(const timeval &t)
{
    return (long long)t.tv_sec * 1000000 + t.tv_usec;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: child_usage output-file program [arguments]\n");
        return 2;
    }
    const int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0) {
        std::perror(argv[1]);
        return 2;
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        dup2(output, 1);
        close(output);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    close(output);
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    std::printf("%lld %lld %ld %d\n", microseconds(end) - microseconds(start),
                microseconds(usage.ru_utime) + microseconds(usage.ru_stime), usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
