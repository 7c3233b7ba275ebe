// The least a console compiler built on Qt Core can cost: a Qt console application that does
// nothing and ends the way OrvanConsoleCompiler ends. Measured beside the empty program, it
// shows how much of the fixed cost loading Qt Core and its libraries takes.
#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::_Exit(0);
}
