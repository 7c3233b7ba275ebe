#include "platform/ConsoleBreak.h"

#include <csignal>
#include <initializer_list>

namespace {

char *volatile g_breakFlag = nullptr;

void requestBreak(int)
{
    // The atomic byte store the compile's break flag is read with; lock-free, so safe inside a
    // signal handler.
    if (char *flag = g_breakFlag)
        __atomic_store_n(flag, char(1), __ATOMIC_RELAXED);
}

} // namespace

namespace ConsoleBreak {

void install(char *breakFlag)
{
    g_breakFlag = breakFlag;
    struct sigaction action = {};
    action.sa_handler = requestBreak;
    sigemptyset(&action.sa_mask);
    // The handler goes back to the default after the first signal.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace ConsoleBreak
