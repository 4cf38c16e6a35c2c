#ifndef VOLTARYX_MAIN_STARTUP_H
#define VOLTARYX_MAIN_STARTUP_H

#include "main/WindowClasses.h"

#include <QApplication>

namespace voltaryx::main {

/* The program's identity, as its windows and the settings store show it. */
inline constexpr char kProgramTitle[] = "Voltaryx";
inline constexpr char kSettingsApp[] = "Tolm";
inline constexpr char kSettingsSection[] = "Voltaryx";

/* Names the application (title, version) for Qt and the settings store. */
void initProgram(QApplication &app);

/*
 * The program's window classes: the 13 supported model codes with the
 * board panel class of each, and a factory for every window class built.
 */
WindowClasses programWindowClasses();

/* Creates and shows the program's start-up window; the main window it hands over to creates `classes`. */
void showStartupForm(WindowClasses classes);

} // namespace voltaryx::main

#endif
