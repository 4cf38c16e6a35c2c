#ifndef VOLTARYX_PANELS_PANELSPEC_H
#define VOLTARYX_PANELS_PANELSPEC_H

#include "widgets/OleColor.h"

#include <optional>
#include <vector>

namespace voltaryx::panels {

/*
 * A board panel as data: the tables from which BoardPanel builds a window
 * and runs its refresh. Texts are UTF-8; positions and sizes are in twips.
 * A frame name of "" (or nullptr) is the window's client area.
 */

/*
 * How the refresh fills a channel field and how an edit is written back;
 * each class is defined once, by its FieldBehaviour (FieldBehaviour.cpp).
 */
enum class FieldClass {
	Name,        // text box: the channel name; guarded
	Switch,      // on/off switch: value is not 0; written as 1 or 0
	PrefixedSet, // editable number: format from the "Exp" property and the unit, then the value; guarded
	PlainNumber, // editable number: the value as read, design format kept; guarded
	Monitored,   // read-only indicator: value times 10 to the "Exp" property, in single precision
	Status,      // label: text and colours of the "Status" word
};

/* Which page of the tab strip a frame belongs to. */
enum class Page { None, Main, More };

inline constexpr int kRowPitch = 300;      // between two channel rows
inline constexpr int kRowHeight = 285;     // a text box, number field or status label
inline constexpr int kHeadingHeight = 255; // a column heading
inline constexpr int kLastRow = -1;        // a run of channels up to the panel's last row

/*
 * A container of controls: a frame with border and caption (when it has a
 * caption) or a borderless frame, such as a page of the tab strip.
 */
struct FrameSpec {
	const char *name;
	const char *parent; // the frame it stands in
	int left, top, width, height;
	const char *caption = nullptr; // a caption gives a bordered frame
	Page page = Page::None;        // a page frame; the More frames are hidden at load
	int headingTop = 0;            // top of the column headings inside it
	int firstRowTop = 300;         // top of the first channel row of each run inside it
};

/*
 * One run of a channel column: the element array `control` shows parameter
 * `parameter` of channels firstChannel to lastChannel, element
 * channel - elementOffset of the array showing channel `channel`, in frame
 * `frame` at left edge `left`, row by row from the frame's first row. A
 * column is one run, or several runs of the same control (in several frames,
 * or with another map); the identity map over every row is the default.
 * A channel that no run of a column covers has no element in it: the refresh
 * skips that field for it.
 */
struct ColumnSpec {
	const char *control;   // the element array's name: "V0Set", "txtChName", ...
	const char *parameter; // the crate parameter; ignored for the name column
	FieldClass field;
	const char *unit = "";   // prefixed set values: "V" or "A"
	const char *format = ""; // design format text of a number field
	const char *frame = "";
	int left = 0;
	int width = 0;
	int height = kRowHeight;
	int firstChannel = 0;
	int lastChannel = kLastRow;
	int elementOffset = 0;
	// The heading above the run: its name (a label array element as "Label4(5)"), its text.
	const char *heading = nullptr;
	const char *headingText = nullptr;
	bool headingClickable = false; // raises Click() of the heading's HeadingLabel
	// Switches: the texts of the on and the off state (none by default).
	const char *onText = "";
	const char *offText = "";
};

/* What a board-level field is and how the refresh writes it (its BoardFieldBehaviour). */
enum class BoardFieldKind {
	Value,      // read-only number field: the value as read, design format kept
	StatusText, // label with fixed colours: the text of the "BdStatus" word
	Slide,      // slide gauge: the value as read; its axis set at activation
};

/* A single field of the board, read without a channel at every refresh. */
struct BoardFieldSpec {
	const char *control; // "HVMax", "BdStatus", "Temp"
	const char *parameter;
	BoardFieldKind kind;
	const char *frame;
	int left, top, width, height;
	const char *format = "";  // Value
	const char *caption = ""; // Slide
};

/* A label without code that belongs to no column. */
struct HeadingSpec {
	const char *name;
	const char *text;
	const char *frame;
	int left, top, width, height = kHeadingHeight;
};

/* A decorative rectangle. */
struct ShapeSpec {
	const char *name;
	const char *frame;
	int left, top, width, height;
};

struct RectSpec {
	int left, top, width, height;
};

/* Back colour of a heading that reacts to a click (0x0080C0FF, light orange). */
inline constexpr widgets::OleColor kClickableHeadingColor = 0x0080C0FF;

struct PanelSpec {
	int clientWidth, clientHeight;
	int rows; // channel rows: a board channel at or above is an error
	// Columns in the client area: top of their headings and of their first row.
	int headingTop = 120;
	int firstRowTop = 420;
	bool fixedFrame = false;            // a fixed dialog frame; otherwise sizable
	std::vector<FrameSpec> frames = {}; // in creation order, parents before children
	std::vector<ColumnSpec> columns = {};
	// The per-channel order of the element arrays, by control name; empty:
	// the family order of the arrays the panel has (familyOrder()).
	std::vector<const char *> order = {};
	std::vector<BoardFieldSpec> boardFields = {}; // in refresh order, "Temp" last
	std::vector<HeadingSpec> headings = {};
	std::vector<ShapeSpec> shapes = {};
	std::optional<RectSpec> tabStrip = {}; // tabs "Page 1" and "Page 2"; none: one page
};

} // namespace voltaryx::panels

#endif
