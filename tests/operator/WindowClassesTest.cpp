// The window-class table that the program's start-up gives the main window.
#include "main/WindowClasses.h"
#include "main/StartUp.h"
#include "panels/BoardPanel.h"
#include "panels/RefreshPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace voltaryx;
using namespace voltaryx::main;

namespace {

// The window classes built so far; each new window class adds its name here.
const QStringList kBuiltClasses{"frmR4810", "frmR4620", "frmR4620E", "frmR2043", "frmR4311", "frmGraph"};

// The design's window classes that the main window creates.
const QStringList kDesignClasses{"frmR4311", "frmR2043", "frmR4810", "frmR4620", "frmR4620E", "frmGraph"};

TEST(WindowClasses, ProgramTableServesTheThirteenModelCodes)
{
	const WindowClasses classes = programWindowClasses();
	const std::map<QString, QString> expected = {
	    {"R4311", "frmR4311"}, {"R2043", "frmR2043"}, {"R4810", "frmR4810"}, {"R4811", "frmR4810"},
	    {"R4812", "frmR4810"}, {"R4813", "frmR4810"}, {"R4814", "frmR4810"}, {"R4815", "frmR4810"},
	    {"R4816", "frmR4810"}, {"R4817", "frmR4810"}, {"R4818", "frmR4810"}, {"R4620E", "frmR4620E"},
	    {"R4620", "frmR4620"},
	};
	EXPECT_EQ(classes.modelCodes().size(), 13);
	for (const auto &[code, window_class] : expected) {
		SCOPED_TRACE(code.toStdString());
		EXPECT_TRUE(classes.supportsModel(code));
		EXPECT_EQ(classes.panelClassOf(code), window_class);
	}
	// Exact and case-sensitive: anything else gives a disabled button.
	for (const char *other : {"R2044", "r4810", "R4810 ", "R481", ""}) {
		SCOPED_TRACE(other);
		EXPECT_FALSE(classes.supportsModel(QString::fromLatin1(other)));
		EXPECT_EQ(classes.panelClassOf(QString::fromLatin1(other)), QString());
	}
}

TEST(WindowClasses, ProgramTableHasAFactoryForEveryClassBuilt)
{
	const WindowClasses classes = programWindowClasses();
	for (const QString &name : kBuiltClasses)
		EXPECT_TRUE(classes.hasClass(name)) << name.toStdString();
	for (const QString &name : classes.classNames()) {
		EXPECT_TRUE(kDesignClasses.contains(name)) << name.toStdString();
		EXPECT_TRUE(kBuiltClasses.contains(name)) << name.toStdString() << " is missing from kBuiltClasses";
	}
}

// Every board panel of the program's table: its table is sound, and every
// name its class looks up there is found, an element array with one control
// of the type asked for per row of its runs. A new panel needs no new line.
TEST(WindowClasses, EveryPanelNamesWhatItsTableHas)
{
	using Kind = panels::BoardPanel::NamedControl::Kind;
	const WindowClasses classes = programWindowClasses();
	forms::PowerSupply h;
	int panels_seen = 0;
	for (const QString &name : classes.classNames()) {
		SCOPED_TRACE(name.toStdString());
		const std::unique_ptr<forms::Form> window(classes.create(name, h));
		ASSERT_NE(window, nullptr);
		const auto *panel = dynamic_cast<const panels::BoardPanel *>(window.get());
		if (panel == nullptr)
			continue;
		++panels_seen;
		EXPECT_EQ(panels::checkSpec(panel->spec()).join(u'\n').toStdString(), "");
		const std::vector<panels::ElementArray> arrays = panels::refreshOrder(panel->spec());
		EXPECT_FALSE(panel->namedControls().empty());
		for (const panels::BoardPanel::NamedControl &named : panel->namedControls()) {
			SCOPED_TRACE(named.name.toStdString());
			if (named.kind != Kind::ElementArray) {
				EXPECT_EQ(named.typed, 1u) << "no control of this name and type";
				continue;
			}
			const auto array = std::find_if(arrays.begin(), arrays.end(),
			                                [&](const panels::ElementArray &a) { return a.control() == named.name; });
			ASSERT_TRUE(array != arrays.end()) << "no column of the table has this name";
			std::size_t rows = 0;
			for (const panels::ColumnSpec *run : array->runs())
				rows += static_cast<std::size_t>(array->lastChannel(*run) - run->firstChannel + 1);
			EXPECT_EQ(named.typed, rows) << "elements of the type asked for";
		}
	}
	EXPECT_EQ(panels_seen, 5);
}

TEST(WindowClasses, CreatesThroughTheFactoryWithTheControlGiven)
{
	WindowClasses classes;
	forms::PowerSupply h;
	EXPECT_EQ(classes.create(QStringLiteral("frmR4810"), h), nullptr);

	forms::PowerSupply *handed = nullptr;
	classes.addClass(QStringLiteral("frmR4810"), [&handed](forms::PowerSupply &control) {
		handed = &control;
		return new forms::Form;
	});
	forms::Form *window = classes.create(QStringLiteral("frmR4810"), h);
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(handed, &h);
	delete window;
}

} // namespace
