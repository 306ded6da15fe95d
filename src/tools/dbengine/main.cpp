/*
 * Installs the texts for the system's language, then gives the arguments without the program name
 * to DbEngineTool, whose result is the exit status.
 */
#include "DbEngineTool.h"
#include "EngineTexts.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    EngineTexts::install(QLocale::system());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return DbEngineTool().run(arguments);
}
