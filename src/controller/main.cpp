/*
 * Hands the command line to the controller's start-up routine and returns its result as the exit
 * code.
 */
#include "shell/appstartup.h"

int main(int argc, char *argv[])
{
    return AppStartup::runController(argc, argv);
}
