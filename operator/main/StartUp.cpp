/*
 * Sets the program's identity for Qt, builds the table of supported model codes and window
 * factories, and opens the start-up window with that table. The table is moved into the splash,
 * which moves it on to the main window when dismissed, so the caller keeps no copy. main calls
 * initProgram first, then showStartupForm with the result of programWindowClasses.
 */
#include "main/StartUp.h"

#include "main/frmSplash.h"
#include "panels/frmR2043.h"
#include "panels/frmR4311.h"
#include "panels/frmR4620.h"
#include "panels/frmR4620E.h"
#include "panels/frmR4810.h"
#include "plots/frmGraph.h"

namespace voltaryx::main {

void initProgram(QApplication &app)
{
	app.setApplicationName(QString::fromLatin1(kProgramTitle));
	app.setApplicationVersion(QStringLiteral(VOLTARYX_VERSION));
	// The organization name is the settings application name kSettingsApp, not the program title.
	app.setOrganizationName(QString::fromLatin1(kSettingsApp));
}

WindowClasses programWindowClasses()
{
	WindowClasses classes;
	// The supported model codes, in the order the slot buttons test them.
	struct PanelModel {
		const char *model_code;
		const char *window_class;
	};
	constexpr PanelModel kPanelModels[] = {
	    {"R4311", "frmR4311"}, {"R2043", "frmR2043"}, {"R4810", "frmR4810"}, {"R4811", "frmR4810"},
	    {"R4812", "frmR4810"}, {"R4813", "frmR4810"}, {"R4814", "frmR4810"}, {"R4815", "frmR4810"},
	    {"R4816", "frmR4810"}, {"R4817", "frmR4810"}, {"R4818", "frmR4810"}, {"R4620E", "frmR4620E"},
	    {"R4620", "frmR4620"},
	};
	// addModel overwrites a repeated code, so the last entry for a code wins; R4810 to R4818 all
	// share the frmR4810 panel.
	for (const PanelModel &model : kPanelModels)
		classes.addModel(QString::fromLatin1(model.model_code), QString::fromLatin1(model.window_class));

	// The window classes built so far, one line each.
	classes.addClass(QStringLiteral("frmR4810"), [](forms::PowerSupply &h) { return new panels::frmR4810(h); });
	classes.addClass(QStringLiteral("frmR4620"), [](forms::PowerSupply &h) { return new panels::frmR4620(h); });
	classes.addClass(QStringLiteral("frmR4620E"), [](forms::PowerSupply &h) { return new panels::frmR4620E(h); });
	classes.addClass(QStringLiteral("frmR2043"), [](forms::PowerSupply &h) { return new panels::frmR2043(h); });
	classes.addClass(QStringLiteral("frmR4311"), [](forms::PowerSupply &h) { return new panels::frmR4311(h); });
	// No model code maps to frmGraph, so it is reached only by naming the class in create.
	classes.addClass(QStringLiteral("frmGraph"), [](forms::PowerSupply &h) { return new plots::frmGraph(h); });
	return classes;
}

void showStartupForm(WindowClasses classes)
{
	// The start-up window; it shows the main window when it is dismissed.
	auto *splash = new frmSplash(std::move(classes));
	splash->Show();
}

} // namespace voltaryx::main
