#ifndef VOLTARYX_PANELS_BOARDPANEL_H
#define VOLTARYX_PANELS_BOARDPANEL_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"
#include "panels/ControlArray.h"
#include "panels/FieldBehaviour.h"
#include "panels/FieldReads.h"
#include "panels/PanelSpec.h"
#include "plots/TickGuard.h"

#include <QFont>
#include <QLabel>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace voltaryx::widgets {
class SlideGauge;
}

namespace voltaryx::panels {

/* The font of the panels: a condensed face, so that every reading fits its field at the design layout. */
QFont panelFont();

/* A column heading or other label; one that reacts raises Click(). */
class HeadingLabel : public QLabel
{
	Q_OBJECT

public:
	HeadingLabel(const QString &text, bool clickable, QWidget *parent);
	bool clickable() const { return clickable_; }

Q_SIGNALS:
	void Click();

protected:
	void mouseReleaseEvent(QMouseEvent *event) override;

private:
	bool clickable_;
};

/*
 * The window of a board panel, built from its table (PanelSpec): one
 * element array per channel column, the board-level fields, the frames and
 * pages, the headings. It shows one board of the crate reached through the
 * control `h`, refreshing every field once a second through ChMon, and
 * writes what the operator edits.
 *
 * Life: Form_Load sets ForceRefresh and CurrentTab and starts ChMon; every
 * activation reads PanelSlot from the tag, then what the board fields'
 * behaviours read at activation (the axis of Temp). The first show counts
 * as one (forms::Form), and a tick or a write that comes before any runs
 * one first, so the panel never reads or writes another slot than its tag
 * names, whatever the window system does. A refresh (walkRefresh) that
 * finds the slot empty, or fails, stops ChMon, shows "Board removed." and
 * closes the window. A write that the control refuses is reported while
 * ChMon is paused (plots::TickGuard); the panel stays open.
 *
 * A panel class passes its table, which must outlive the window (a static
 * table, as frmR4810::table()), and names its controls as public members
 * taken from elements<>(), boardField<>(), frame() and heading().
 */
class BoardPanel : public forms::Form, private FieldEdits
{
	Q_OBJECT

public:
	BoardPanel(forms::PowerSupply &h, const PanelSpec &spec, QWidget *parent = nullptr);
	~BoardPanel() override;

	/* The period of the refresh. */
	static constexpr std::chrono::milliseconds kRefreshInterval{1000};

	/* Drives the refresh: every kRefreshInterval, running from load until the window closes. */
	QTimer ChMon;
	/* The board temperature; every panel has it. */
	widgets::SlideGauge *Temp = nullptr;
	/* The tabs "Page 1" and "Page 2"; null on a panel of one page. */
	QTabBar *TabStrip1 = nullptr;

	/* The refresh cycle, as ChMon runs it. */
	void ChMon_Timer();
	/* The page switch, as the tab strip runs it. */
	void TabStrip1_Change();

	const PanelSpec &spec() const { return spec_; }

	/*
	 * A name that the panel's class looked up in its table (an element
	 * array, a board field, a frame or a heading) and how many controls of
	 * the type it asked for it got: a test checks them against the table.
	 */
	struct NamedControl {
		enum class Kind { ElementArray, BoardField, Frame, Heading };
		QString name;
		Kind kind;
		std::size_t typed; // elements of the array, or 1 for a control found
	};
	const std::vector<NamedControl> &namedControls() const { return named_; }

protected:
	/* The slot shown, as the last activation read it from the tag (the first show is one). */
	std::int16_t panelSlot() const { return PanelSlot; }

	void Form_Load() override;
	void Form_Activate() override;
	void closeEvent(QCloseEvent *event) override;

	/* The elements of a channel column (empty for a column the panel does not have). */
	template <typename Control>
	ControlArray<Control> elements(const char *control)
	{
		std::vector<Control *> typed;
		for (QWidget *element : elementsOf(control))
			typed.push_back(qobject_cast<Control *>(element));
		noteName(control, NamedControl::Kind::ElementArray,
		         static_cast<std::size_t>(std::count_if(typed.begin(), typed.end(), [](Control *c) { return c; })));
		return ControlArray<Control>(std::move(typed));
	}
	/* A board-level field, or null. */
	template <typename Control>
	Control *boardField(const char *control)
	{
		Control *field = qobject_cast<Control *>(boardFieldOf(control));
		noteName(control, NamedControl::Kind::BoardField, field ? 1 : 0);
		return field;
	}
	/* A frame of the table, the client area for "", or null. */
	QWidget *frame(const char *name);
	/* A heading by its name ("Label1", "Label4(5)"), or null. */
	HeadingLabel *heading(const char *name);

private:
	// An element array of the table and the controls that are its elements.
	struct ChannelColumn : ElementArray {
		explicit ChannelColumn(ElementArray array) : ElementArray(std::move(array)) {}
		std::vector<QWidget *> elements;
	};

	void buildFrames();
	void buildColumns();
	void buildBoardFields();
	void buildHeadings();
	void buildTabStrip();
	QWidget *makeElement(std::size_t at, int element);

	const FrameSpec *frameSpec(const char *name) const;
	QWidget *frameOf(const char *name) const;
	void noteName(const char *name, NamedControl::Kind kind, std::size_t typed);
	std::vector<QWidget *> elementsOf(const char *control) const;
	QWidget *boardFieldOf(const char *control) const;

	// The walk of one refresh against the control (walkRefresh).
	struct Refresh;

	// The write path of the fields' edits: a refusal is reported while ChMon is paused.
	forms::Form &window() override;
	void write(const QString &what, const Write &call) override;

	forms::PowerSupply &h;
	const PanelSpec &spec_;

	// The window state.
	std::int16_t PanelSlot = 0;
	bool ForceRefresh = false;
	std::int16_t CurrentTab = 1;

	std::map<QString, QWidget *> frames_;
	std::vector<ChannelColumn> columns_;  // in refresh order
	std::vector<QWidget *> board_fields_; // as spec_.boardFields
	std::map<QString, HeadingLabel *> headings_;
	std::vector<NamedControl> named_;
	plots::TickGuard guard_{*this, ChMon, QStringLiteral("Board removed."),
	                        QStringLiteral("Refreshing the board failed.")};
};

} // namespace voltaryx::panels

#endif
