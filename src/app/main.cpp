/*
 * Passes argc and argv to Application::run; its result is the exit status.
 */
#include "app/Application.h"

int main(int argc, char **argv)
{
    return tallyvane::Application::run(argc, argv);
}
