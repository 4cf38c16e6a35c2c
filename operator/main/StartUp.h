#ifndef VOLTARYX_MAIN_STARTUP_H
#define VOLTARYX_MAIN_STARTUP_H

#include <QApplication>

namespace voltaryx {

/* The program's identity, as its windows and the settings store show it. */
inline constexpr char kProgramTitle[] = "Voltaryx";
inline constexpr char kSettingsApp[] = "Tolm";
inline constexpr char kSettingsSection[] = "Voltaryx";

/* Names the application (title, version) for Qt and the settings store. */
void initProgram(QApplication &app);

/* Creates and shows the program's start-up window. */
void showStartupForm();

} // namespace voltaryx

#endif
