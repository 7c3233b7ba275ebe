/*
 * Starts the simulator and then runs the event loop; a failed start exits with 1.
 */
#include "ModuleSimulator.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ModuleSimulator simulator;
    if (!simulator.start())
        return 1;
    return app.exec();
}
