// The loaded window found by its tag, or else created, tagged and shown:
// how the slot buttons open panels and the R4311 headings graph windows.
#include "plots/TaggedWindow.h"
#include "forms/Form.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace voltaryx;

namespace {

TEST(TaggedWindow, ShowsTheLoadedWindowOfTheTagOrCreatesOne)
{
	int created = 0;
	const auto create = [&]() -> forms::Form * {
		++created;
		auto *window = new forms::Form;
		window->setCaption(QStringLiteral("Graph"));
		return window;
	};
	QPointer<forms::Form> first = plots::ShowTaggedWindow(QStringLiteral("Mon3"), create);
	ASSERT_FALSE(first.isNull());
	EXPECT_EQ(first->tag(), QStringLiteral("Mon3"));
	EXPECT_TRUE(first->isVisible());
	EXPECT_EQ(plots::ShowTaggedWindow(QStringLiteral("Mon3"), create), first.data());
	QPointer<forms::Form> other = plots::ShowTaggedWindow(QStringLiteral("Mon4"), create);
	EXPECT_NE(other.data(), first.data());
	EXPECT_EQ(created, 2);

	// A class without a window shows nothing.
	EXPECT_EQ(plots::ShowTaggedWindow(QStringLiteral("Mon5"), [] { return nullptr; }), nullptr);

	// A closed window is no longer found: the next call creates another.
	first->close();
	QPointer<forms::Form> again = plots::ShowTaggedWindow(QStringLiteral("Mon3"), create);
	EXPECT_EQ(created, 3);
	EXPECT_EQ(again->tag(), QStringLiteral("Mon3"));
	delete again.data();
	delete other.data();
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(forms::Form::loadedForms().empty());
}

} // namespace
